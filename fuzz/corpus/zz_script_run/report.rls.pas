unit Report;

interface

implementation

var
  Total: Double;
  Count: Integer;

procedure MasterData1OnBeforePrint(Sender: TObject);
begin
  Count := Count + 1;
  Total := Total + _Amount;
  if Count mod 2 = 0 then
    _Memo1 := 'Even'
  else
    _Memo1 := 'Odd';
end;

procedure Page1OnBeginPage(Sender: TObject);
begin
  Count := 0;
  Total := 0;
end;

function main: Integer;
begin
  Page1OnBeginPage(nil);
  MasterData1OnBeforePrint(nil);
  Result := Count;
end;

end.
