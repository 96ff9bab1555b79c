#include "common/uQelGlobals.h"

#include <algorithm>
#include <cstddef>

namespace {

// Positions are worked out in 64 bits so that StartPos + 1, Offset - 1 and the
// like cannot overflow for extreme int arguments.
using TPos = long long;

TPos Length(const std::string& S)
{
    return static_cast<TPos>(S.size());
}

std::size_t Index0(TPos Pos)
{
    return static_cast<std::size_t>(Pos - 1);
}

bool InSet(const TCharSet& Chars, char C)
{
    // A plain char is signed here: without the cast a Windows-1250 letter
    // would land on a negative index.
    return Chars.test(static_cast<unsigned char>(C));
}

TCharSet Digits()
{
    TCharSet Result;
    for (unsigned char C = '0'; C <= '9'; ++C)
        Result.set(C);
    return Result;
}

std::string CopyRange64(const std::string& S, TPos FromPos, TPos ToPos)
{
    if (FromPos <= 1 && ToPos >= Length(S))
        return S;
    if (FromPos > ToPos)
        return {};
    const TPos First = std::max<TPos>(FromPos, 1);
    const TPos Last = std::min(ToPos, Length(S));
    if (First > Last)
        return {};
    return S.substr(Index0(First), static_cast<std::size_t>(Last - First + 1));
}

std::string CopyFromPos64(const std::string& S, TPos FromPos)
{
    if (FromPos <= 1)
        return S;
    if (S.empty() || FromPos > Length(S))
        return {};
    return S.substr(Index0(FromPos));
}

bool CharsInSet64(const TCharSet& Chars, const std::string& S, TPos Index, TPos Count)
{
    // A negative Count is refused like a Count of 0 rather than read as an
    // empty, trivially matching range.
    if (Chars.none() || Index < 1 || Count < 1)
        return false;
    const TPos Last = Index + Count - 1;
    if (Length(S) < Last)
        return false;
    for (TPos P = Index; P <= Last; ++P)
        if (!InSet(Chars, S[Index0(P)]))
            return false;
    return true;
}

TPos PosFrom64(const std::string& SubStr, const std::string& S, TPos Offset)
{
    if (SubStr.empty())
        return 0;
    const TPos First = std::max<TPos>(Offset + 1, 1);
    if (First > Length(S))
        return 0;
    const std::size_t Found = S.find(SubStr, Index0(First));
    return Found == std::string::npos ? 0 : static_cast<TPos>(Found) + 1;
}

TPos PosBackFrom64(const std::string& SubStr, const std::string& S, TPos Offset)
{
    if (SubStr.empty())
        return 0;
    const TPos LastPossible = Length(S) - Length(SubStr) + 1;
    const TPos First = std::min(Offset == 0 ? LastPossible : Offset - 1, LastPossible);
    if (First < 1)
        return 0;
    const std::size_t Found = S.rfind(SubStr, Index0(First));
    return Found == std::string::npos ? 0 : static_cast<TPos>(Found) + 1;
}

TPos PosNth64(const std::string& SubStr, const std::string& S, TPos Count, bool Backward, bool SkipMatch,
              TPos StartPos)
{
    if (Count < 1)
        return 0;
    TPos P = 0;
    if (StartPos != 0)
        P = Backward ? StartPos + 1 : StartPos - 1;
    const TPos MatchTail = Length(SubStr) - 1;
    for (TPos I = 1; I <= Count; ++I) {
        // Offset 0 would make PosBackFrom start again at the end of the text,
        // so a backward search with nothing left before it has found nothing.
        if (Backward && P <= 0 && !(I == 1 && StartPos == 0))
            return 0;
        P = Backward ? PosBackFrom64(SubStr, S, P) : PosFrom64(SubStr, S, P);
        if (P == 0)
            return 0;
        if (I < Count && SkipMatch)
            P = Backward ? P - MatchTail : P + MatchTail;
    }
    return P;
}

} // namespace

TCharSet ControlCharsAndBlank()
{
    TCharSet Result;
    for (std::size_t B = 0; B <= 32; ++B)
        Result.set(B);
    return Result;
}

std::string CopyRange(const std::string& S, int FromPos, int ToPos)
{
    return CopyRange64(S, FromPos, ToPos);
}

std::string CopyFromPos(const std::string& S, int FromPos)
{
    return CopyFromPos64(S, FromPos);
}

std::string CopyAfter(const std::string& S, const std::string& SubStr, bool KeepIfMissing, int StartPos)
{
    if (SubStr.empty())
        return S;
    const TPos P = PosFrom64(SubStr, S, TPos{StartPos} - 1);
    if (P > 0)
        return CopyFromPos64(S, P + Length(SubStr));
    return KeepIfMissing ? S : std::string{};
}

std::string CopyBefore(const std::string& S, const std::string& SubStr, bool KeepIfMissing, int StartPos,
                       int Occurrence)
{
    const TPos P = PosNth64(SubStr, S, Occurrence, false, true, StartPos);
    if (P > 0)
        return CopyRange64(S, StartPos, P - 1);
    return KeepIfMissing ? CopyFromPos64(S, StartPos) : std::string{};
}

std::string TrimChars(const std::string& S, const TCharSet& Chars)
{
    TPos I = 1;
    while (I <= Length(S) && InSet(Chars, S[Index0(I)]))
        ++I;
    TPos J = Length(S);
    while (J >= I && InSet(Chars, S[Index0(J)]))
        --J;
    return CopyRange64(S, I, J);
}

bool CharsInSet(const TCharSet& Chars, const std::string& S, int Index, int Count)
{
    return CharsInSet64(Chars, S, Index, Count);
}

bool SubStrAt(const std::string& SubStr, const std::string& S, int Pos)
{
    if (Pos < 1 || S.empty() || SubStr.empty() || TPos{Pos} + Length(SubStr) - 1 > Length(S))
        return false;
    return S.compare(Index0(Pos), SubStr.size(), SubStr) == 0;
}

int PosFrom(const std::string& SubStr, const std::string& S, int Offset)
{
    return static_cast<int>(PosFrom64(SubStr, S, Offset));
}

int PosBackFrom(const std::string& SubStr, const std::string& S, int Offset)
{
    return static_cast<int>(PosBackFrom64(SubStr, S, Offset));
}

int PosNth(const std::string& SubStr, const std::string& S, int Count, bool Backward, bool SkipMatch, int StartPos)
{
    return static_cast<int>(PosNth64(SubStr, S, Count, Backward, SkipMatch, StartPos));
}

bool IsDigits(const std::string& S)
{
    static const TCharSet DigitSet = Digits();
    return !S.empty() && CharsInSet64(DigitSet, S, 1, Length(S));
}

bool IsInteger(const std::string& S)
{
    if (S.empty())
        return false;
    if (S[0] == '+' || S[0] == '-')
        return S.size() >= 2 && IsDigits(CopyFromPos64(S, 2));
    return IsDigits(S);
}
