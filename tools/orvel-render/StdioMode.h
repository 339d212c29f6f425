#pragma once
// Standard input and output carry bytes exactly: a song is read as it is and a trace written as
// it is, without line-end translation.
void UseBinaryStdio();
