// Every data file of the programs, one line each, beside their layouts (Layouts.h). From
// this list alone come each file's record and buffer, its description, the file object, its
// file manager and relation manager, and their declarations, so adding a data file is its
// layout plus one line here.
//
// KEYED(Name, file, BUF, LAYOUT, "DISK", made): Name spells the C++ names (NameRecord,
// NameBuffer, NameDesc, NameManager, NameRelations); file is the file object the procedures
// name and its label; BUF is the program buffer and the fields' prefix; LAYOUT picks
// TW_LAYOUT_FIELDS, _KEYS and _MEMO of Layouts.h; DISK is the file's name on disk.
// LINE(Name, made): a line file of one STRING(255) line, the file object and its buffer in one.
//
// The list's order is the dictionary's order: a parent before its children, the keyed files
// before the line files. Descriptions, names for expressions and the repair utility's checks
// follow it (the utility looks for orphans only against parents it has found whole).
//
// made: the place of the file's manager pair when the pairs are made, and again when they are
// released. Both programs have always made and released them in this order, and it is the
// order in which interrupted changes are settled at start and files left open are closed at
// the end, so it is kept apart from the list's. A new file goes last.
#pragma once

// clang-format off
#define TW_DATA_FILES(KEYED, LINE) \
  KEYED(Domains,    Domains,    DOM, DOMAINS,    "DOMAINS",   1) \
  KEYED(Registrars, Registrars, REG, REGISTRARS, "REGISTRA",  9) \
  KEYED(Hosts,      Hosts,      HOS, HOSTS,      "HOSTS",     8) \
  KEYED(WebPages,   WebPages,   WEB, WEBPAGES,   "WEBPAGES",  7) \
  KEYED(WPMeta,     WPMeta,     WPM, WPMETA,     "WPMETA",    3) \
  KEYED(WPLinks,    WPLinks,    WPL, WPLINKS,    "WPLINKS",  11) \
  KEYED(WPIMG,      WPIMG,      WPI, WPIMG,      "WPIMG",    14) \
  KEYED(WPForm,     WPForm,     WPF, WPFORM,     "WPFORM",   13) \
  KEYED(WPScripts,  WPScripts,  WPS, WPSCRIPTS,  "WPSCRIPT", 12) \
  KEYED(Intlink,    Intlink,    INL, INTLINK,    "INTLINK",  10) \
  KEYED(Dnotes,     dnotes,     DNO, DNOTES,     "DNOTES",    2) \
  KEYED(Editor,     Editor,     EDI, EDITOR,     "EDITOR",    6) \
  LINE(DOS,  5) \
  LINE(DOS1, 4)
// clang-format on

// For a generator that has nothing to make for one kind of file.
#define TW_NONE(...)
