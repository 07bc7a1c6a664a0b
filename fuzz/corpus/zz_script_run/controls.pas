program P;
var E: TEdit; L: TCustomImageList; r: TRect; s: string; n: Integer; v: Variant;
procedure Scroll(Sender: TObject; ScrollCode: Integer; var ScrollPos: Integer);
begin
  ScrollPos := ScrollPos + 1;
end;
begin
  E := TEdit.Create(Form);
  E.Parent := Panel1;
  E.SetBounds(5, 5, 100, 20);
  E.Text := 'hello';
  E.SelStart := 1;
  E.SelLength := 2;
  s := 'xxxx';
  n := E.GetSelTextBuf(s, 3);
  Edit1.SetTextBuf('a' + #0 + 'b');
  r := ListBox1.ItemRect(1);
  n := ListBox1.ItemAtPos(Point(2, r.Top), True);
  ListBox1.Selected[0] := True;
  ComboBox1.Items := ListBox1.Items;
  Memo1.Lines.Add(GetShortHint('a|b'));
  Panel1.Align := alClient;
  Panel1.ScaleBy(3, 2);
  Panel1.ScrollBy(1, -1);
  r := Edit1.BoundsRect;
  v := Panel1.ControlAtPos(Point(1, 1), True);
  ScrollBar1.OnScroll := Scroll;
  ScrollBar1.SetParams(5, 0, 10);
  L := TCustomImageList.CreateSize(8, 8);
  L.AddMasked(TBitmap.Create, clRed);
  n := L.Count;
  v := '';
  CursorToIdent(-11, v);
  E.Free;
  r := Bounds(1, 2, 3, 4);
  R := Edit1.Handle;
end.
