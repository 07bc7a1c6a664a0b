program P;
var b: TBitmap; f: TFont; p: TPicture; pt: TPoint;
begin
  b := TBitmap.Create;
  b.Width := 20;
  b.Height := 10;
  f := TFont.Create;
  f.Style := [fsBold, fsItalic];
  b.Canvas.Font := f;
  b.Canvas.Pen.Color := clWebTomato;
  b.Canvas.Brush.Style := bsDiagCross;
  b.Canvas.Rectangle(0, 0, 20, 10);
  b.Canvas.MoveTo(1, 2);
  pt := b.Canvas.PenPos;
  b.Canvas.TextOut(pt.X, pt.Y, 'x');
  b.Canvas.FillRect(b.Canvas.ClipRect);
  p := TPicture.Create;
  p.Graphic := b;
  p.Bitmap.PixelFormat := pf8bit;
  b.Canvas.Polygon([Point(0, 0)]);
end.
