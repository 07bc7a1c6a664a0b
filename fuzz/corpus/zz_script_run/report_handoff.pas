unit Report;

uses Helper;

var Counter: Integer;

function Twice(n: Integer): Variant;
begin
  Result := n * 2;
end;

procedure Memo1BeforePrint(Sender: TObject);
begin
  Counter := Counter + 1;
  Memo1.Memo.Text := 'printed by ' + Sender.Name + IntToStr(Twice(Counter));
  SetArray('A', 3) := 10;
  SetVariable('B', 'x') := 'y';
  if FreeSpace < 189 then NEWPAGE;
  CurY := CurY + 2;
  MODALRESULT := 1;
  PROGRESS := _RM_Column + _RM_Line;
  if FieldIsNull('CustPhone') then SHOWBAND('MasterData1');
  Result := GetValue('CustName') + Str(Round(2.5)) + FloatToStr(Frac(Int(2.75)));
  STOPREPORT;
end;

begin
  Memo1BeforePrint(nil);
end.unit Helper;
function Helped(a: Integer; b: String): String;
begin
  Result := IntToStr(a) + b;
end;
end.
