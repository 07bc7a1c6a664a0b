#pragma once

// The loop program the script engines are measured on, as PascalScript and
// as JavaScript for QJSEngine: 10^6 iterations of integer arithmetic, a call
// of a script function and a short string build; n ends at 0.
namespace scriptloop {

inline const char* const kPascal = "var i, n: Integer; s: String;\n"
                                   "function Step(a, b: Integer): Integer;\n"
                                   "begin\n  Result := a + b * 3 mod 7;\nend;\n"
                                   "begin\n"
                                   "  n := 0;\n"
                                   "  for i := 1 to 1000000 do\n"
                                   "  begin\n"
                                   "    n := Step(n, i) mod 100000;\n"
                                   "    s := 'n' + IntToStr(i mod 10);\n"
                                   "  end;\n"
                                   "end.";

inline const char* const kJavaScript = "(function () {\n"
                                       "  function step(a, b) { return a + b * 3 % 7; }\n"
                                       "  var n = 0, s = '';\n"
                                       "  for (var i = 1; i <= 1000000; i++) {\n"
                                       "    n = step(n, i) % 100000;\n"
                                       "    s = 'n' + String(i % 10);\n"
                                       "  }\n"
                                       "  return n;\n"
                                       "})()";

} // namespace scriptloop
