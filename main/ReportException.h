// Reports the exception being handled on the command line and consumes it.
#pragma once

// Call only inside a catch handler. Prints "\n<title>: <text> <file>(<line>):<function> <message>".
void ReportException(const char* text, const char* sourceFile, int line, const char* function);
