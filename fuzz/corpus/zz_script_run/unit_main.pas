unit U;
var Base: Integer;
procedure TForm1.Button1Click(x: Integer);
begin
  Base := x;
end;
function main: Integer;
begin
  Button1Click(40);
  Result := Base + 2;
end;
end.