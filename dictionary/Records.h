// Record buffers of the data files, made from their layouts in Layouts.h: the
// fields back to back, no padding, offsets as the files on disk have always had them.
// C++ spelling: the field DOM:DOMAINNAME is the member DOMAINNAME of DomainsRecord, reached
// through the program-wide buffer DOM (DOM.DOMAINNAME); a memo such as DOM:Notes is the
// member Notes of that buffer (DOM.Notes).
// Records travel through these buffers: a file reads into and writes from its buffer, a form's
// controls are bound to its fields, a caller fills it before asking a file manager. Each
// procedure fiber has its own copy, swapped in at every switch (RecordBuffers in Files.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dictionary/DataFiles.h"
#include "dictionary/Layouts.h"
#include "runtime/text/Decimal.h"
#include "runtime/text/FixedString.h"

#define TW_MEMBER(kind, name, size) TW_MEMBER_##kind(name, size)
#define TW_MEMBER_STRING(name, size) rt::Str<size> name;
#define TW_MEMBER_DATE(name, size) std::int32_t name = 0;
#define TW_MEMBER_LONG(name, size) std::int32_t name = 0;
#define TW_MEMBER_SHORT(name, size) std::int16_t name = 0;
#define TW_MEMBER_BYTE(name, size) std::uint8_t name = 0;
#define TW_MEMBER_REAL(name, size) double name = 0;
#define TW_MEMBER_DECIMAL(name, size) rt::Decimal name;
#define TW_LINE(name, n) rt::Str<200> name##n;
#define TW_MEMBER_LINES40(name, accessor)         \
  TW_FORTY(TW_LINE, name)                         \
  rt::Str<200>& accessor(int n) {                 \
    return blockLine(name##1, kPrefix, #name, n); \
  }

// clang-format off
#define TW_FORTY(M, a)                                                                      \
  M(a, 1) M(a, 2) M(a, 3) M(a, 4) M(a, 5) M(a, 6) M(a, 7) M(a, 8) M(a, 9) M(a, 10)          \
  M(a, 11) M(a, 12) M(a, 13) M(a, 14) M(a, 15) M(a, 16) M(a, 17) M(a, 18) M(a, 19) M(a, 20) \
  M(a, 21) M(a, 22) M(a, 23) M(a, 24) M(a, 25) M(a, 26) M(a, 27) M(a, 28) M(a, 29) M(a, 30) \
  M(a, 31) M(a, 32) M(a, 33) M(a, 34) M(a, 35) M(a, 36) M(a, 37) M(a, 38) M(a, 39) M(a, 40)
// clang-format on

// Line n of a block whose first line is `first`; the prefix and stem name it in the error.
rt::Str<200>& blockLine(rt::Str<200>& first, const char* prefix, const char* stem, int n);

#pragma pack(push, 1)

// Each file's record, and its program-wide buffer: the record followed by its memo, if the
// file has one. A record read elsewhere can be put into the buffer as it is.
#define TW_MEMO_MEMBER(name) Memo name;
#define TW_RECORD_STRUCTS(Name, LAYOUT, BUF)     \
  struct Name##Record {                          \
    static constexpr const char* kPrefix = #BUF; \
    TW_##LAYOUT##_FIELDS(TW_MEMBER)              \
  };
#define TW_KEYED_RECORD(Name, file, BUF, LAYOUT, ...) \
  TW_RECORD_STRUCTS(Name, LAYOUT, BUF)                \
  struct Name##Buffer : Name##Record {                \
    using Name##Record::operator=;                    \
    TW_##LAYOUT##_MEMO(TW_MEMO_MEMBER)                \
  };
#define TW_LINE_RECORD(Name, made) TW_RECORD_STRUCTS(Name, LINEFILE, Name)

using Memo = rt::Str<1000>;
TW_DATA_FILES(TW_KEYED_RECORD, TW_LINE_RECORD)
#undef TW_LINE_RECORD
#undef TW_KEYED_RECORD
#undef TW_RECORD_STRUCTS
#undef TW_MEMO_MEMBER

#pragma pack(pop)

// Record lengths of the files on disk.
static_assert(sizeof(DomainsRecord) == 1672);
static_assert(sizeof(RegistrarsRecord) == 323);
static_assert(sizeof(HostsRecord) == 499);
static_assert(sizeof(WebPagesRecord) == 874);
static_assert(sizeof(WPMetaRecord) == 450);
static_assert(sizeof(WPLinksRecord) == 362);
static_assert(sizeof(WPIMGRecord) == 477);
static_assert(sizeof(WPFormRecord) == 8156);
static_assert(sizeof(WPScriptsRecord) == 8154);
static_assert(sizeof(IntlinkRecord) == 316);
static_assert(sizeof(DnotesRecord) == 65);
static_assert(sizeof(EditorRecord) == 1041);
static_assert(sizeof(DOSRecord) == 255);
static_assert(sizeof(DOS1Record) == 255);
static_assert(sizeof(DomainsBuffer) == 1672 + 1000);
static_assert(sizeof(DnotesBuffer) == 65 + 1000);

#define TW_EXTERN_BUFFER(Name, file, BUF, ...) extern Name##Buffer BUF;
TW_DATA_FILES(TW_EXTERN_BUFFER, TW_NONE)
#undef TW_EXTERN_BUFFER
// DOS and DOS1 are their line files as well as their buffers: see dictionary/Files.h.
