program P;
var e: Exception; s, t: string; y, m, d: Word; h, i, j: Integer; F: TSearchRec;
begin
  e := Exception.CreateHelp('x', 3);
  e.Message := StrScan('a.b.c', '.') + StrRScan('a.b.c', '.') + StrUpper(e.Message);
  try
    StrToInt('a');
  except
    on E: EConvertError do s := E.Message + ExceptObject.ClassName;
  end;
  DecodeDate(EncodeDate(2024, 2, 29), y, m, d);
  t := Format('%d-%s', [DayOfWeek(Date), AnsiQuotedStr(s, '"')]);
  h := FileCreate('seed.bin');
  i := 42;
  FileWrite(h, i, 4);
  FileSeek(h, 0, 0);
  FileRead(h, j, 4);
  FileClose(h);
  if FindFirst('*.bin', faAnyFile, F) = 0 then
    repeat t := t + F.Name until FindNext(F) <> 0;
  FindClose(F);
  DeleteFile('seed.bin');
  Exception.CreateFmt('x', [1]);
end.
