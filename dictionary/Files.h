// The descriptions of the data files: fields, keys and memo of each, as the
// keyed-file driver, the bind table and query-by-example read them.
#pragma once

#include <vector>

#include "dictionary/Records.h"
#include "runtime/data/KeyedFile.h"
#include "runtime/data/Layout.h"
#include "runtime/data/LineFile.h"

#define TW_DESC_DECL(Name, ...) const rt::FileDesc& Name##Desc();
// The line files have no disk name of their own: it is taken from a global when opening.
TW_DATA_FILES(TW_DESC_DECL, TW_DESC_DECL)
#undef TW_DESC_DECL

// Every data file, in the order of DataFiles.h.
const std::vector<const rt::FileDesc*>& AllFileDescs();

// The record buffer (and memo buffer, or nullptr) that belongs to a file description.
struct BufferRef {
  void* record;
  char* memo;
};
BufferRef BufferOf(const rt::FileDesc& desc);

// Key numbers (indexes into a file's keys) spelt after the keys: DOM:name is DOM_name.
constexpr int DOM_name = 0, DOM_HostedBy = 1;
constexpr int REG_name = 0;
constexpr int HOS_name = 0;
constexpr int WEB_NAMES = 0, WEB_Path = 1, WEB_Pages = 2;
constexpr int WPM_PagePath = 0;
constexpr int WPL_PathName = 0;
constexpr int WPI_PageName = 0, WPI_images = 1;
constexpr int WPF_PageName = 0;
constexpr int WPS_PageNam = 0;
constexpr int INL_typeonly = 0, INL_recids = 1, INL_descripts = 2;
constexpr int DNO_pages = 0;

// The data files, named by their labels, for the file statements of the procedures. A line
// file and its one-line buffer go under one name, as the procedures use it: DOS.LINE is the
// line read, DOS.next() reads it.
#define TW_KEYED_DECL(Name, file, ...) extern rt::KeyedFile file;
#define TW_LINE_DECL(Name, made)                   \
  struct Name##File : Name##Record, rt::LineFile { \
    Name##File();                                  \
  };                                               \
  extern Name##File Name;
TW_DATA_FILES(TW_KEYED_DECL, TW_LINE_DECL)
#undef TW_KEYED_DECL
#undef TW_LINE_DECL

// Every record and memo buffer of the program with its size, and each data file's current
// record as read, for per-thread copies.
struct BufferSpan {
  void* data;
  std::size_t size;
};
std::vector<BufferSpan> RecordBuffers();
