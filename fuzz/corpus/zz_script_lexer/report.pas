unit Report;

uses SysUtils, Classes;

var
  Total: Integer;
  Names: array[1..10] of string;

{ Called before each detail band prints. }
procedure MasterData1OnBeforePrint(Sender: TObject);
var
  i: Integer;
begin
  Total := Total + 1;
  for i := 1 to 10 do
    Names[i] := 'Row ' + IntToStr(i) + #13#10;
  if (Total mod 2 = 0) and not Memo1.Visible then
    Memo1.Caption := 'It''s even' // a remark
  else
    Memo1.Font.Style := [fsBold, fsItalic];
  (* $FF, 1..2, 3.25 *)
  Memo1.Color := $00FFEEDD;
end;

begin
end.
