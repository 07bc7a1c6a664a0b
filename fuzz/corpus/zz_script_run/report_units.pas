unit Report;
uses Missing, ..\x;
begin
  Self.NEWPAGE;
end.