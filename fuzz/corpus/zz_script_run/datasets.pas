program P;
var v, b: Variant; f: TField; s: TDataSource; n: Integer;
procedure Paid(DataSet: TDataSet; var Accept: Boolean);
begin
  Accept := not DataSet.FieldByName('price').IsNull;
end;
procedure Upper(Sender: TField; var Text: string; DisplayText: Boolean);
begin
  Text := UpperCase(Text);
end;
begin
  Letter.Next;
  b := Letter.Bookmark;
  Letter.Last;
  Letter.Bookmark := b;
  n := Letter.MoveBy(2) + Letter.RecNo;
  v := Letter.FieldValues['name;qty'];
  v := Letter.Lookup('name', 'Bob', 'qty');
  Letter.Locate('name;qty', VarArrayOf(['ANN', 3]), [loCaseInsensitive, loPartialKey]);
  f := Letter.FieldByName('name');
  f.OnGetText := Upper;
  v := f.DisplayText + Letter.Fields[1].AsString + CurrToStr(Letter['price']);
  Letter.OnFilterRecord := Paid;
  Letter.Filter := 'qty > 2';
  Letter.Filtered := True;
  v := Letter.FieldByName('pic').Value;
  v := Letter.FieldDefs.Items[0].Name;
  Scratch.AppendRecord(['y', 2, 1.25]);
  Scratch.Edit;
  Scratch['a'] := 'z';
  Scratch.Post;
  Scratch.Delete;
  s := TDataSource.Create(nil);
  s.DataSet := Scratch;
  v := TIndexDefs.Create(Letter);
  TIndexDef.Create(v, 'I', 'name', [ixPrimary]);
  R := v[0].Name + IntToStr(s.State);
  Letter.Post;
end.
