program P;
const Four = 4;
var i, n: Integer;
begin
  n := 0;
  for i := 1 to 6 do
    case i of
      Four: n := n + 40;
      1..3, 5: n := n + i;
    else
      n := n + 1;
      n := n * 2;
    end;
  R := n;
end.