/*
 * Builds one browse window, "notice", listing domains that pass kNoticeFilter in DOM:name order.
 * The list has a print child, "PrintDomains2", and no update child. The window and its table are
 * registered under "notice" and run by notice().
 */
#include "admin/Reminders.h"

#include "common/System.h"
#include "dictionary/Dictionary.h"

namespace {

using K = rt::ControlKind;
using B = rt::ButtonRole;

// The list is numbered 2 even though it comes first, and the explanatory prompt keeps number 1.
// The list's .control refers to it as 2, and Close is given its role explicitly.
const rt::WindowTable& noticeTable() {
  static const rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = "notice",
      .title = "Domain Reminders:   Due In 30 Days or Less",
      .statusText = "",
      // The list goes first so the notice below it does not squeeze it into a column.
      .controls =
          {
              BrowseListRow(2),
              {1, K::Prompt,
               "This window shows either Registrar Renewals or Hosting Renewals that may occur "
               "in the next 30 days. Please note the domains listed."},
              {3, K::Sheet},
              {4, K::Tab, "Domains", 3},
              rt::asButton(B::Close, {5, K::Button, "Close"}),
              HelpRow(6),
              rt::asButton(B::Print, {7, K::Button, "&Print"}),
          },
      .lists = {{
          .control = 2,
          .file = &Domains,
          .format = "80L(2)|FM~Domain Name~@s50@62R(2)|FM~Reg Date Started~C(0)@D2@60R(2)|FM~"
                    "Renewal Date~C(0)@D2@50C(2)|FM~Host Date~C(0)@D2@26L(2)|~Fee "
                    "Paid~L(0)@n10.2@/",
          .fields = {"DOM:DOMAINNAME", "DOM:DATESTARTED", "DOM:RENEWALDATE", "DOM:HOSTDATE",
                     "DOM:FEEPAID"},
          .orders =
              {{.key = "DOM:name", .locatorField = "DOM:DOMAINNAME", .filter = kNoticeFilter}},
          .print = 1,
          .layouts = rt::LayoutKeeping::KeptWithDesign,
      }},
      .children = {{1, nullptr, "PrintDomains2"}},
      .relations = {&DomainsRelations},
  };
  return t;
}

// Registers the one table under "notice".
const rt::WindowTableRegistration tables{{"notice", &noticeTable}};

}  // namespace

// Runs the reminder list straight from its table.
void notice() {
  rt::RunBrowse(noticeTable());
}
