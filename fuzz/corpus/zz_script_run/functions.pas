program P;
var a: Integer;
procedure Twice(var x: Integer; const k: Integer);
var t: Integer;
const Two = 2;
begin
  t := x * Two;
  x := t + k;
end;
function Deep(n: Integer): Integer;
begin
  if n = 0 then Result := 0 else Result := Deep(n - 1) + 1;
end;
begin
  a := 5;
  Twice(a, 1);
  R := Deep(a);
  exit;
end.