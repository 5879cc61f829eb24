// The outcome of every unzipper operation: a kind and a code.
#pragma once

struct UnzipResult
{
    enum Kind
    {
        Success = 0,
        Archive = 1, // the archive reader's code (-100 end of list ... -105 CRC mismatch)
        Runtime = 2, // errno
        System = 3,  // a system error code
    };
    // The archive reader's codes.
    static constexpr int EndOfList = -100;
    static constexpr int BadParameter = -102;
    static constexpr int BadZipFile = -103;
    static constexpr int InternalError = -104;
    static constexpr int CrcError = -105;

    int kind = Success;
    int code = 0;

    bool Succeeded() const { return kind == Success; }
    bool IsEndOfList() const { return kind == Archive && code == EndOfList; }
    static UnzipResult Ok() { return {}; }
    static UnzipResult Make(int kind, int code) { return UnzipResult{kind, code}; }
};
