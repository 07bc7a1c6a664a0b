program P;
var o: TObject;
begin
  R := TObject.ClassName + VarToStr(TObject.ClassNameIs('tobject'));
  R := TObject.InheritsFrom(TObject);
  R := TObject.ClassParent = nil;
  R := TObject.ClassInfo <> nil;
  o := nil;
  R := o = nil;
  R := TObject.InstanceSize;
end.