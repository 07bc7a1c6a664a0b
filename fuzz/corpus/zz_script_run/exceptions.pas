program P;
var x: Integer;
begin
  try
    try
      x := 1 div 0;
    except
      on E: EDivByZero do begin E.Message := 'again'; raise E; end;
      on E: Exception do raise;
    else
      x := 2;
    end;
  except
    R := 'caught';
  end;
  try
    R := Nowhere;
  finally
    x := 3;
  end;
end.