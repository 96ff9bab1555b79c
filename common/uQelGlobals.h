#pragma once

// Small text helpers shared by every module. Texts are byte strings, positions
// are 1-based byte positions and a search result of 0 means "not found".
// Every byte is taken as unsigned, so Windows-1250 letters above 127 index a
// character set by their real value.

#include <bitset>
#include <string>

using TCharSet = std::bitset<256>;

// The byte values 0..32: control characters and the blank.
TCharSet ControlCharsAndBlank();

std::string CopyRange(const std::string& S, int FromPos, int ToPos);
std::string CopyFromPos(const std::string& S, int FromPos);
std::string CopyAfter(const std::string& S, const std::string& SubStr, bool KeepIfMissing, int StartPos);
std::string CopyBefore(const std::string& S, const std::string& SubStr, bool KeepIfMissing, int StartPos,
                       int Occurrence);
std::string TrimChars(const std::string& S, const TCharSet& Chars);

bool CharsInSet(const TCharSet& Chars, const std::string& S, int Index, int Count);
bool SubStrAt(const std::string& SubStr, const std::string& S, int Pos);

// First SubStr starting after Offset.
int PosFrom(const std::string& SubStr, const std::string& S, int Offset);
// Last SubStr starting before Offset; Offset 0 searches the whole text.
int PosBackFrom(const std::string& SubStr, const std::string& S, int Offset);
// The Count-th SubStr from StartPos (StartPos itself included); SkipMatch keeps
// the matches from overlapping.
int PosNth(const std::string& SubStr, const std::string& S, int Count, bool Backward, bool SkipMatch, int StartPos);

bool IsDigits(const std::string& S);
bool IsInteger(const std::string& S);
