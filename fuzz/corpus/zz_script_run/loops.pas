program P;
var i, n, f: Integer;
begin
  n := 0; f := 0;
  for i := 1 to 5 do
  begin
    try
      if i = 2 then break;
    finally
      f := f + 10;
    end;
  end;
  i := 0;
  repeat
    i := i + 1;
    if i mod 2 = 0 then continue;
    n := n + i;
  until i >= 5;
  while n > 0 do n := n - 3;
  for i := 3 downto 1 do n := n + i;
  R := n;
end.