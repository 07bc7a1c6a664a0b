program P;
type TPair = record
  A, B: Integer;
  S: string;
end;
type TForm1 = class(TForm)
  Name: string;
  procedure Click;
end;
var p, q: TPair; a: array[1..3, 0..1] of Integer; d: array of string;
  s: string; i: Integer;
begin
  p.A := 1; q := p; q.B := 2;
  a[1, 0] := 7;
  SetLength(d, 3); d[2] := 'x';
  s := 'abc'; s[2] := 'z';
  R := p.A + q.B + a[1, 0] + Length(d) + High(d) + Low(d);
  R := s + d[2];
end.