unit Report;

procedure Memo1OnBeforePrint(Sender: TObject);
var
  s: string;
begin
  s := VarToStr(_Value);
  if Length(s) > 3 then
    s := Copy(s, 1, 3) + '...';
  try
    _Memo1 := s;
  except
    on E: Exception do _Memo1 := E.Message;
  end;
end;

end.
