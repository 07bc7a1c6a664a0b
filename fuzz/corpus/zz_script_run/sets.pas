program P;
const a = 0; c = 2;
begin
  R := [a, c] + [1, 2] - [4];
end.