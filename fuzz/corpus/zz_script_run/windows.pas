program P;
var b: TRect; p: TPoint;
begin
  b := Bounds(10, 20, 30, 40);
  b.TopLeft := Point(7, 8);
  p := b.BottomRight;
  b.BottomRight := p;
  R := b.Left + b.Top + b.Right + b.Bottom + p.X + Rect(1, 2, 3, 4).Right;
  R := MB_OK + MB_ICONQUESTION + VK_F12;
end.