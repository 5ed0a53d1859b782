// keywords.h — the reserved words of the language: statements, built-in
// functions, word operators and the words of clauses (TO, STEP, AS ...).
// Words ending in $ are spelled with it ("CHR$"). The table holds every
// classic keyword, including those whose statements are not parsed yet, so
// a name can never take a keyword's place.
#pragma once

#include <cstdint>
#include <string_view>

namespace basic_translator {

// What a keyword may be: a statement, a function in expressions, or neither
// (an operator or a clause word). Some are both ("MID$", "TIMER", "SCREEN").
enum keyword_use : uint8_t { use_clause = 0, use_statement = 1, use_function = 2 };

// clang-format off
#define BASIC_KEYWORDS(X) \
    X(ABS, "ABS", 2) X(ABSOLUTE, "ABSOLUTE", 0) X(ACCESS, "ACCESS", 0) X(ALIAS, "ALIAS", 0)  \
    X(AND, "AND", 0) X(ANY, "ANY", 0) X(APPEND, "APPEND", 0) X(AS, "AS", 0) X(ASC, "ASC", 2) \
    X(ATN, "ATN", 2) X(BASE, "BASE", 0) X(BEEP, "BEEP", 1) X(BINARY, "BINARY", 0)            \
    X(BLOAD, "BLOAD", 1) X(BSAVE, "BSAVE", 1) X(BYVAL, "BYVAL", 0) X(CALL, "CALL", 1)        \
    X(CALLS, "CALLS", 1) X(CASE, "CASE", 0) X(CDBL, "CDBL", 2) X(CDECL, "CDECL", 0)          \
    X(CHAIN, "CHAIN", 1) X(CHDIR, "CHDIR", 1) X(CHR_S, "CHR$", 2) X(CINT, "CINT", 2)         \
    X(CIRCLE, "CIRCLE", 1) X(CLEAR, "CLEAR", 1) X(CLNG, "CLNG", 2) X(CLOSE, "CLOSE", 1)      \
    X(CLS, "CLS", 1) X(COLOR, "COLOR", 1) X(COM, "COM", 1) X(COMMAND_S, "COMMAND$", 2)       \
    X(COMMON, "COMMON", 1) X(CONST, "CONST", 1) X(COS, "COS", 2) X(CSNG, "CSNG", 2)          \
    X(CSRLIN, "CSRLIN", 2) X(CVD, "CVD", 2) X(CVDMBF, "CVDMBF", 2) X(CVI, "CVI", 2)          \
    X(CVL, "CVL", 2) X(CVS, "CVS", 2) X(CVSMBF, "CVSMBF", 2) X(DATA, "DATA", 1)              \
    X(DATE_S, "DATE$", 3) X(DECLARE, "DECLARE", 1) X(DEF, "DEF", 1) X(DEFDBL, "DEFDBL", 1)   \
    X(DEFINT, "DEFINT", 1) X(DEFLNG, "DEFLNG", 1) X(DEFSNG, "DEFSNG", 1)                     \
    X(DEFSTR, "DEFSTR", 1) X(DIM, "DIM", 1) X(DO, "DO", 1) X(DOUBLE, "DOUBLE", 0)            \
    X(DRAW, "DRAW", 1) X(ELSE, "ELSE", 0) X(ELSEIF, "ELSEIF", 0) X(END, "END", 1)            \
    X(ENVIRON, "ENVIRON", 1) X(ENVIRON_S, "ENVIRON$", 2) X(EOF_, "EOF", 2) X(EQV, "EQV", 0)  \
    X(ERASE, "ERASE", 1) X(ERDEV, "ERDEV", 2) X(ERDEV_S, "ERDEV$", 2) X(ERL, "ERL", 2)       \
    X(ERR, "ERR", 2) X(ERROR, "ERROR", 1) X(EXIT, "EXIT", 1) X(EXP, "EXP", 2)                \
    X(FIELD, "FIELD", 1) X(FILEATTR, "FILEATTR", 2) X(FILES, "FILES", 1) X(FIX, "FIX", 2)    \
    X(FN, "FN", 0) X(FOR, "FOR", 1) X(FRE, "FRE", 2) X(FREEFILE, "FREEFILE", 2)              \
    X(FUNCTION, "FUNCTION", 1) X(GET, "GET", 1) X(GOSUB, "GOSUB", 1) X(GOTO, "GOTO", 1)      \
    X(HEX_S, "HEX$", 2) X(IF, "IF", 1) X(IMP, "IMP", 0) X(INKEY_S, "INKEY$", 2)              \
    X(INP, "INP", 2) X(INPUT, "INPUT", 1) X(INPUT_S, "INPUT$", 2) X(INSTR, "INSTR", 2)       \
    X(INT, "INT", 2) X(INTEGER, "INTEGER", 0) X(IOCTL, "IOCTL", 1) X(IOCTL_S, "IOCTL$", 2)   \
    X(IS, "IS", 0) X(KEY, "KEY", 1) X(KILL, "KILL", 1) X(LBOUND, "LBOUND", 2)                \
    X(LCASE_S, "LCASE$", 2) X(LEFT_S, "LEFT$", 2) X(LEN, "LEN", 2) X(LET, "LET", 1)          \
    X(LINE, "LINE", 1) X(LIST, "LIST", 0) X(LOC, "LOC", 2) X(LOCATE, "LOCATE", 1)            \
    X(LOCK, "LOCK", 1) X(LOF, "LOF", 2) X(LOG, "LOG", 2) X(LONG, "LONG", 0)                  \
    X(LOOP, "LOOP", 1) X(LPOS, "LPOS", 2) X(LPRINT, "LPRINT", 1) X(LSET, "LSET", 1)          \
    X(LTRIM_S, "LTRIM$", 2) X(MID_S, "MID$", 3) X(MKD_S, "MKD$", 2) X(MKDIR, "MKDIR", 1)     \
    X(MKDMBF_S, "MKDMBF$", 2) X(MKI_S, "MKI$", 2) X(MKL_S, "MKL$", 2) X(MKS_S, "MKS$", 2)    \
    X(MKSMBF_S, "MKSMBF$", 2) X(MOD, "MOD", 0) X(NAME, "NAME", 1) X(NEXT, "NEXT", 1)         \
    X(NOT, "NOT", 0) X(OCT_S, "OCT$", 2) X(OFF, "OFF", 0) X(ON, "ON", 1) X(OPEN, "OPEN", 1)  \
    X(OPTION, "OPTION", 1) X(OR, "OR", 0) X(OUT, "OUT", 1) X(OUTPUT, "OUTPUT", 0)            \
    X(PAINT, "PAINT", 1) X(PALETTE, "PALETTE", 1) X(PCOPY, "PCOPY", 1) X(PEEK, "PEEK", 2)    \
    X(PEN, "PEN", 3) X(PLAY, "PLAY", 3) X(PMAP, "PMAP", 2) X(POINT, "POINT", 2)              \
    X(POKE, "POKE", 1) X(POS, "POS", 2) X(PRESET, "PRESET", 1) X(PRESERVE, "PRESERVE", 0)    \
    X(PRINT, "PRINT", 1) X(PSET, "PSET", 1) X(PUT, "PUT", 1) X(RANDOM, "RANDOM", 0)          \
    X(RANDOMIZE, "RANDOMIZE", 1) X(READ, "READ", 1) X(REDIM, "REDIM", 1) X(REM, "REM", 1)    \
    X(RESET, "RESET", 1) X(RESTORE, "RESTORE", 1) X(RESUME, "RESUME", 1)                     \
    X(RETURN, "RETURN", 1) X(RIGHT_S, "RIGHT$", 2) X(RMDIR, "RMDIR", 1) X(RND, "RND", 2)     \
    X(RSET, "RSET", 1) X(RTRIM_S, "RTRIM$", 2) X(RUN, "RUN", 1) X(SADD, "SADD", 2)           \
    X(SCREEN, "SCREEN", 3) X(SEEK, "SEEK", 3) X(SEG, "SEG", 0) X(SELECT, "SELECT", 1)        \
    X(SETMEM, "SETMEM", 2) X(SGN, "SGN", 2) X(SHARED, "SHARED", 1) X(SHELL, "SHELL", 1)      \
    X(SIN, "SIN", 2) X(SINGLE, "SINGLE", 0) X(SLEEP, "SLEEP", 1) X(SOUND, "SOUND", 1)        \
    X(SPACE_S, "SPACE$", 2) X(SPC, "SPC", 2) X(SQR, "SQR", 2) X(STATIC, "STATIC", 1)         \
    X(STEP, "STEP", 0) X(STICK, "STICK", 2) X(STOP, "STOP", 1) X(STR_S, "STR$", 2)           \
    X(STRIG, "STRIG", 3) X(STRING, "STRING", 0) X(STRING_S, "STRING$", 2) X(SUB, "SUB", 1)   \
    X(SWAP, "SWAP", 1) X(SYSTEM, "SYSTEM", 1) X(TAB, "TAB", 2) X(TAN, "TAN", 2)              \
    X(THEN, "THEN", 0) X(TIME_S, "TIME$", 3) X(TIMER, "TIMER", 3) X(TO, "TO", 0)             \
    X(TROFF, "TROFF", 1) X(TRON, "TRON", 1) X(TYPE, "TYPE", 1) X(UBOUND, "UBOUND", 2)        \
    X(UCASE_S, "UCASE$", 2) X(UEVENT, "UEVENT", 1) X(UNLOCK, "UNLOCK", 1)                    \
    X(UNTIL, "UNTIL", 0) X(USING, "USING", 0) X(VAL, "VAL", 2) X(VARPTR, "VARPTR", 2)        \
    X(VARPTR_S, "VARPTR$", 2) X(VARSEG, "VARSEG", 2) X(VIEW, "VIEW", 1) X(WAIT, "WAIT", 1)   \
    X(WEND, "WEND", 1) X(WHILE, "WHILE", 1) X(WIDTH, "WIDTH", 1) X(WINDOW, "WINDOW", 1)      \
    X(WRITE, "WRITE", 1) X(XOR, "XOR", 0)
// clang-format on

enum class keyword : uint8_t {
    // Value 0 matches the empty placeholder row at index 0 of keyword_table. It is both a default
    // token's word and what a failed find_keyword returns. Its spelling is empty, and
    // is_statement_keyword and is_function_keyword both return false for it, because that row's
    // use is use_clause.
    none,
// Each X(id, spelling, use) row becomes just its id, so the enumerators follow the rows in list
// order starting from 1. keywords.cpp turns a table index straight into a keyword with a cast, so
// the two expansions must come from this one list. Adding or reordering a row changes both
// together. The uint8_t underlying type holds 256 values, none included, so the list can hold at
// most 255 rows.
#define BASIC_KEYWORD_ENUM(id, spelling, use) id,
    // Expands the list a second time; the third column, a number from 0 to 3, is ignored here and
    // read only by keyword_table as keyword_use bits.
    BASIC_KEYWORDS(BASIC_KEYWORD_ENUM)
#undef BASIC_KEYWORD_ENUM
};

// The keyword spelled so (any case, with its $), or keyword::none.
keyword find_keyword(std::string_view word);
// The keyword's spelling in capitals, "CHR$" for keyword::CHR_S.
std::string_view keyword_spelling(keyword k);
// True when the use_statement bit is set, that is, when use is 1 or 3. MID$ has use 3, so 3 & 1 =
// 1 and it counts as a statement, while ABS has use 2, so 2 & 1 = 0. Words such as TO or AND have
// use 0 and are neither. k must be none or a listed keyword, since it indexes the table directly.
bool is_statement_keyword(keyword k);
// True when the use_function bit is set, that is, when use is 2 or 3. TIMER, with use 3, is both a
// function and a statement, while BEEP, with use 1, is only a statement. For keyword::none this
// and is_statement_keyword are both false.
bool is_function_keyword(keyword k);

}  // namespace basic_translator
