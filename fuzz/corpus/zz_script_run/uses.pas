program P;
uses UnitB in 'x';
begin
  R := FromB + UnitB.Value + _Host;
  R := Ext(1);
end.unit UnitB;
interface
uses UnitB;
var Value: Integer;
function FromB: Integer;
implementation
const Base = 10;
function FromB: Integer;
begin
  Result := Base + 1;
end;
function Ext(a: Integer): Integer; external 'lib.dll' name 'Ext';
end.