program P;
var x, y: Integer;
begin
  x := (1 + ;
  R := x y;
  raise;
end.