program P;
var v: Variant; s, t: string;
begin
  v := VarArrayCreate([0, 4], varInteger);
  v[1] := 3;
  s := 'abcdef';
  t := Delete(s, 2, 3);
  Insert('xy', s, 2);
  R := VarToStr(High(v) + Low(v) + Length(v)) + UpCase('b') + Chr(321) + Copy(s, 2, 2)
    + VarToStr(Round(2.5) + Trunc(3.7) + Pos('c', 'abc') + ord(s) + Abs(-3) + Sqr(3))
    + VarToStr(Sqrt(4) + Exp(0) + Ln(1) + Sin(0) + Cos(0) + ArcTan(0) + Tan(0))
    + VarToStr(VarType(v)) + VarToStr(VarIsArray(v)) + VarToStr(VarArrayDimCount(v));
  v := VarArrayOf([1, 'a', True]);
  R := VarArrayHighBound(v, 1) + VarArrayLowBound(v, 1);
  R := VarIsEmpty(v) or VarIsNull(Null);
  R := VarAsType('12', varInteger) + VarFromDateTime(1) + VarToDateTime(2);
  R := Random(10) + ParamCount + varSrting + varArray;
  Move(s, t, 1);
end.