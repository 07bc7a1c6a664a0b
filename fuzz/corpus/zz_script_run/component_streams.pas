program P;
var C, D: TComponent;
  S: TStream;
  L, M: TCollection;
begin
  S := TMemoryStream.Create;
  C := TComponent.Create(nil);
  D := TComponent.Create(nil);
  try
    C.Name := 'Box';
    C.Tag := 5;
    S.WriteComponentRes('box', C);
    S.WriteDescendent(C, D);
    S.Position := 0;
    S.ReadResHeader;
    S.ReadComponent(D);
    S.ReadComponent(D);
    S.Position := 3;
    S.ReadComponentRes(D);
  except
    R := D.Tag;
  end;
  L := TCollection.Create(TCollectionItem);
  M := TCollection.Create(TCollectionItem);
  L.Add;
  L[0].Collection := M;
  D.DesignInfo := M.Count;
  C.Free;
  D.Free;
  S.Free;
  L.Free;
  M.Free;
end.
