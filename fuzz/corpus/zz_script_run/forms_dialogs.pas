program P;
var F: TForm; D: TReplaceDialog; O: TOpenDialog; s: string; v: Variant;
procedure Closing(Sender: TObject; var Action: Integer);
begin
  Action := caFree;
end;
begin
  F := TForm.CreateNew(nil);
  F.VertScrollBar.Range := 300;
  F.VertScrollBar.Position := 20;
  Application.CreateForm(TForm, F);
  F.OnClose := Closing;
  F.Show;
  F.Close;
  D := TReplaceDialog.Create(Form);
  D.Options := [frDown, frWholeWord];
  D.Execute;
  D.CloseDialog;
  O := TOpenDialog.Create(nil);
  O.Options := 511;
  O.Execute;
  s := 'x';
  InputQuery('a', 'b', s);
  ShowMessageFmt('%d', [1]);
  v := DisableTaskWindows(0);
  EnableTaskWindows(v);
  s := IntToStr(Screen.FormCount) + IntToStr(Integer(KeysToShiftState(12)));
  CreateMessageDialog('x', mtWarning, [mbOK]).ShowModal;
  Application.Terminate;
  R := Application.Handle;
end.
