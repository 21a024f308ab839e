/*
 * Builds the browse and update windows for the hosting companies file and registers each table
 * under its procedure name, so a table is built only when its builder is first called. The update
 * form's controls come from a running counter, so the form finds its buttons and its required
 * field by name rather than by number. HostForm sums the cost fields into the monthly total
 * whenever a cost field is accepted, and again when an insert or change completes. On completion
 * UpdateHostLinks writes a web link and an optional email link into the Intlink file, keyed by
 * HOS.RECID. If that write fails, the form goes on cycling instead of completing.
 */
#include "admin/Hosts.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "common/System.h"
#include "dictionary/Dictionary.h"
#include "runtime/text/Dates.h"
#include "runtime/ui/Window.h"

namespace {

using K = rt::ControlKind;
using B = rt::ButtonRole;

// The table is a function-local static, so it is built on the first call and every later call
// returns the same object. Child 1 runs UpdateHosts. Child 2 is given only by the procedure name
// "PrintHosts".
const rt::WindowTable& browseTable() {
  // The format string has ten column sections, and they line up in order with the ten entries of
  // .fields, from "Use" through "State". Adding a column means adding to both in the same place.
  static const rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = "BrowseHosts",
      .title = "Browse the Hosts File",
      .statusText = "Browse Hosting Companies File",
      .controls =
          {
              BrowseListRow(1),
              InsertRow(2),
              ChangeRow(3),
              rt::asButton(B::Print, {4, K::Button, "&Print All Hosts"}),
              DeleteRow(5),
              {6, K::Sheet},
              {7, K::Tab, "Host Name", 6},
              CloseRow(8),
              HelpRow(9),
              {10, K::Prompt, kResizeHint},
          },
      .lists = {{
          .control = 1,
          .file = &Hosts,
          .format = "20C|M~Use~L(2)@s1@80L(2)|M~Host Name~@s50@80L(2)|M~Contact "
                    "Name~@s30@80L(2)|M~Phone Number~@s20@80L(2)|M~Fax Number~@s20@80L(2)|M~"
                    "Support Email~@s40@80L(2)|M~URL~@s40@80L(2)|M~Street "
                    "Address~@s40@80L(2)|M~Hos City~@s30@24L(2)|M~State~@s2@",
          .fields = {"HOS:CURRENTLYUSE", "HOS:HOSTNAME", "HOS:CONTACTNAME", "HOS:PHONENUMBER",
                     "HOS:FAXNUMBER", "HOS:SUPPORTEMAIL", "HOS:URL", "HOS:STREETADDRESS",
                     "HOS:HOSCITY", "HOS:STATE"},
          .orders =
              {{.key = "HOS:name", .appended = "hos:hostname", .locatorField = "HOS:HOSTNAME"}},
          .update = 1,
          .print = 2,
          .layouts = rt::LayoutKeeping::F9Switch,
      }},
      .children = {{1, &UpdateHosts}, {2, nullptr, "PrintHosts"}},
      .relations = {&HostsRelations},
  };
  return t;
}

// ---- the form ----

constexpr int cSheet = 1;

// The fields whose acceptance recomputes the monthly total.
constexpr const char* kCostFields[] = {"HOS:FEEMONTHLY", "HOS:FEESETUP", "HOS:ECOMCOST",
                                       "HOS:TOTALMONTHLYCOST"};

// A radio of an option group: its text and the value the group stores.
struct Choice {
  const char* text;
  const char* value;
};

// Appends a prompt and then its entry, both under `tab`, and uses up two numbers. For example, n =
// 4 gives the prompt number 4 and the entry number 5, and leaves n at 6.
void addPrompted(std::vector<rt::ControlRow>& c, int& n, int tab, const char* prompt,
                 const char* field, const char* picture, const char* tip = "") {
  c.push_back({n++, K::Prompt, prompt, tab});
  c.push_back({n++, K::Entry, "", tab, field, picture, tip});
}

// Adds one check per pair, each tied to its field, in the order given. An empty list adds nothing
// and leaves n unchanged.
void addChecks(std::vector<rt::ControlRow>& c, int& n, int parent,
               std::initializer_list<std::pair<const char*, const char*>> checks) {
  for (const auto& [text, field] : checks) c.push_back({n++, K::Check, text, parent, field});
}

// The group takes the first number, and its radios are parented to the group rather than to the
// tab. Three choices starting at n = 30 give the group 30 and the radios 31 to 33, and leave n at
// 34.
void addOption(std::vector<rt::ControlRow>& c, int& n, int tab, const char* text, const char* field,
               std::initializer_list<Choice> choices) {
  const int group = n++;
  c.push_back({group, K::Option, text, tab, field});
  for (const Choice& ch : choices)
    c.push_back(
        {.number = n++, .kind = K::Radio, .text = ch.text, .parent = group, .value = ch.value});
}

// Every number after the first three comes from `n` in the order the controls are added. Adding or
// moving a control therefore renumbers everything after it, which is why formTable resolves
// controls through `named`.
std::vector<rt::ControlRow> formControls() {
  std::vector<rt::ControlRow> c = {
      {cSheet, K::Sheet},
      {2, K::Tab, "Main Data", cSheet},
      {3, K::Check, "Currently Use", 2, "HOS:CURRENTLYUSE"},
  };
  // Numbers 1 to 3 are taken by the fixed rows above.
  int n = 4;
  addPrompted(c, n, 2, "Host Name:", "HOS:HOSTNAME", "@s50");
  addPrompted(c, n, 2, "Contact Name:", "HOS:CONTACTNAME", "@s30");
  addPrompted(c, n, 2, "Phone Number:", "HOS:PHONENUMBER", "@s20");
  addPrompted(c, n, 2, "Fax Number:", "HOS:FAXNUMBER", "@s20");
  addPrompted(c, n, 2, "Street Address:", "HOS:STREETADDRESS", "@s40");
  addPrompted(c, n, 2, "City:", "HOS:HOSCITY", "@s30");
  addPrompted(c, n, 2, "State:", "HOS:STATE", "@s2");
  addPrompted(c, n, 2, "Zip Code:", "HOS:ZIPCODE", "@s10");
  addPrompted(c, n, 2, "URL:", "HOS:URL", "@s40");
  c.push_back(
      {n++, K::Button, "Web", 2, nullptr, "", "Web: Click to call browser with address shown."});

  // Each tab takes its number before its children are added, so they can name it as their parent.
  const int support = n++;
  c.push_back({support, K::Tab, "Support", cSheet});
  addPrompted(c, n, support, "Support Email Address:", "HOS:SUPPORTEMAIL", "@s40");
  c.push_back({n++, K::Button, "< MailTo", support});
  addChecks(c, n, support, {{"Voice Support Available", "HOS:VOICESUPPORT"}});
  addPrompted(c, n, support, "Voice Support Phone:", "HOS:VOICESUPPORTPHONE", "@s20");

  const int mail = n++;
  c.push_back({mail, K::Tab, "EMail", cSheet});
  addPrompted(c, n, mail, "POP 3 Number of Accounts Allowed:", "HOS:POP3NUMBER", "@N-3");
  addPrompted(c, n, mail, "SMTP (does the host provide ability to send mail?)", "HOS:SMTP", "@s1");
  addOption(c, n, mail, "Email Administration", "HOS:EMAILCONTROL",
            {{"User Controlled", "User"}, {"ISP Controlled", "ISP"}, {"None", "None"}});
  addChecks(c, n, mail,
            {{"Email Forwarding is allowed by host", "HOS:EMAILFORWARDING"},
             {"Host provides Web Based Email retrieval", "HOS:WEBBASEDEMAIL"}});

  const int costs = n++;
  c.push_back({costs, K::Tab, "Costs", cSheet});
  addPrompted(c, n, costs, "Fee Monthly:", "HOS:FEEMONTHLY", "@n10.2");
  addPrompted(c, n, costs, "Fee Setup:", "HOS:FEESETUP", "@n10.2");
  addPrompted(c, n, costs, "ECom Cost:", "HOS:ECOMCOST", "@n5.2");
  addPrompted(c, n, costs, "Total Monthly Cost:", "HOS:TOTALMONTHLYCOST", "@n8.2");
  addPrompted(c, n, costs, "Annual Prepayment:", "HOS:ANNUALPREPAYMENT", "@n7.2");
  addPrompted(c, n, costs, "Minimum Contract:", "HOS:MINIMUMCONTRACT", "@s10");
  c.push_back({n++, K::Prompt,
               "Note: These costs are for hosting comparison purposes and are not transferred "
               "to the Domains file.             The Domain records have their own costing "
               "screen.",
               costs});
  addOption(c, n, costs, "Payment By:", "HOS:PAYMENTBY",
            {{"Amex", "A"}, {"Check", "K"}, {"Discover", "D"}, {"Mastercard", "M"}, {"Visa", "V"}});

  const int standard = n++;
  c.push_back({standard, K::Tab, "Standard Features", cSheet});
  addChecks(c, n, standard, {{"Internet Access", "HOS:INTERNETACCESS"}});
  addOption(c, n, standard, "Internet Access Use", "HOS:INTERNETACCESSUSE",
            {{"Unlimited", "U"},
             {"MultipleLogins", "M"},
             {"LimitedTime", "L"},
             {"SingleUse", "S"},
             {"None", "N"}});
  addChecks(c, n, standard,
            {{"Local Access Numbers", "HOS:LOCALACCESSNUMBERS"},
             {"National Access Numbers", "HOS:NATIONALACCESSNUMBERS"},
             {"Free Transfer Domain Name", "HOS:FREETRANSFERDOMAINNAME"}});
  // Stored files hold these two values as they are, quotes included.
  addOption(c, n, standard, "File Downloads", "HOS:FILEDOWNLOADS",
            {{"FTP", "\"F"}, {"Other", "O\""}});
  addChecks(c, n, standard, {{"ECom Avail", "HOS:ECOMAVAIL"}});
  // The platform checks are parented to this group, and the group is parented to the Standard
  // Features tab.
  const int platforms = n++;
  c.push_back({platforms, K::Group, "Operating Platfroms", standard});
  addChecks(c, n, platforms,
            {{"Linux", "HOS:LINUX"},
             {"Windows NT", "HOS:WINDOWSNT"},
             {"Other Unix", "HOS:OTHERUNIX"},
             {"Windows 2000", "HOS:WINDOWS2000"}});

  const int site = n++;
  c.push_back({site, K::Tab, "SiteManagement", cSheet});
  addChecks(c, n, site,
            {{"Cgi Perl Scripts", "HOS:CGIPERLSCRIPTS"},
             {"Personal CGIDirectory", "HOS:PERSONALCGIDIRECTORY"},
             {"Perl CGI checker", "HOS:PERLCGICHECKER"},
             {"Free CGI scripts", "HOS:FREECGISCRIPTS"},
             {"Control Panel", "HOS:CONTROLPANEL"},
             {"Traffic Statistics Report", "HOS:TRAFFICESTATS"},
             {"Access Control", "HOS:ACCESSCONTROL"},
             {"Telnet", "HOS:TELNETACCESS"},
             {"On Line Docs", "HOS:ONLINEDOCS"},
             {"Software Shareware", "HOS:SOFTWARESHAREWARE"},
             {"Web Site Passwords", "HOS:WEBSITEPASSWORDS"},
             {"Secure Server Access", "HOS:SECURESERVERACCESS"},
             {"Daily Backup", "HOS:DAILYBACKUP"},
             {"Adobe Go Live", "HOS:ADOBEGOLIVE"},
             {"Front Page Ext", "HOS:FRONTPAGEEXT"},
             {"Acive Server Pages (ASP)", "HOS:ACTIVESERVERPAGESASP"}});
  addPrompted(c, n, site, "Disk Space (in Megabytes):", "HOS:DISKSPACE", "@s20");
  addPrompted(c, n, site, "Data Transfer Per Month:", "HOS:DATATRANSFERPERMONTH", "@s10");

  const int notes = n++;
  c.push_back({notes, K::Tab, "Notes", cSheet});
  c.push_back({n++, K::Prompt, "Notes:", notes});
  c.push_back(
      {n++, K::Text, "", notes, "HOS:Notes", "", "Free style brief notes about this host."});

  // OK, Cancel and Help come last and have no parent, so they sit outside the sheet.
  c.push_back(OkRow(n++));
  c.push_back(CancelRow(n++));
  c.push_back(HelpRow(n++));
  return c;
}

// The Web button shells the HOS:URL value as it is, while MailTo puts "mailto:" in front of
// HOS:SUPPORTEMAIL. Both buttons and the Host Name requirement are found by name in the built
// rows.
const rt::WindowTable& formTable() {
  // The rows are built once, before `t`, so every `named` lookup in the initializer reads the
  // finished list.
  static const std::vector<rt::ControlRow> controls = formControls();
  const auto named = [](std::string_view name) { return rt::controlNamed(controls, name); };
  static const rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = "UpdateHosts",
      .title = "Update the Hosts File",
      .statusText = "Update Hosting Company Records",
      .controls = controls,
      .buttons = {{named("Web"), B::Shell, "", "HOS:URL"},
                  {named("< MailTo"), B::Shell, "mailto:", "HOS:SUPPORTEMAIL"}},
      .relations = {&HostsRelations, &IntlinkRelations},
      .manager = &HostsManager,
      .required = {{named("HOS:HOSTNAME"), "Host Name is required."}},
      .placeholderField = "HOS:HOSTNAME",
  };
  return t;
}

// Maps procedure names to the builder functions. Neither table exists until its builder is first
// called.
const rt::WindowTableRegistration tables{{"BrowseHosts", &browseTable},
                                         {"UpdateHosts", &formTable}};

// Finds the field bound to the control and compares it with kCostFields. A control bound to any
// other field, or to none, gives false. HOS:TOTALMONTHLYCOST is in the list, so accepting a typed
// total also recomputes it.
bool isCostControl(const rt::WindowTable& t, int control) {
  const std::string_view field = rt::controlField(t.controls, control);
  for (const char* f : kCostFields)
    if (field == f) return true;
  return false;
}

// Adds or changes the link under the key in INL.RECID.
bool putLink(std::string_view recid, std::uint8_t type, std::string_view link) {
  INL.RECID = recid;
  // The key index is looked up by its name on every call.
  const int key = IntlinkDesc().keyIndex("INL:recids");
  const rt::Status found = IntlinkManager->FetchByKey(key);
  if (found == rt::Status::Failed) return false;  // not read: writing now could hit any record
  // A successful fetch reads the found record into INL, so the key is set again along with the
  // other fields before saving.
  INL.RECID = recid;
  INL.TYPE = type;
  // The description follows the host's current name, so renaming a host renames its links the next
  // time it is saved.
  INL.DESCRIPTION = HOS.HOSTNAME.clip();
  INL.LINK = link;
  // Ok means the key already exists, so the record is updated. Any other status that is not Failed
  // inserts a new record and flushes Intlink, and returns true only if both succeed.
  if (found == rt::Status::Ok) return IntlinkManager->UpdateRecord() == rt::Status::Ok;
  return IntlinkManager->InsertRecord() == rt::Status::Ok && Intlink.flush();
}

class HostForm : public rt::TableForm {
 public:
  HostForm() : TableForm(formTable()) {}

  // The base handles the accept first. Only when it continues, and the accepted control is a cost
  // field, is the total recomputed and the screen refreshed.
  rt::Flow OnAccepted() override {
    const rt::Flow f = TableForm::OnAccepted();
    if (f == rt::Flow::Continue && isCostControl(table(), control())) {
      updateTotal();
      RefreshItems();
    }
    return f;
  }

  // After the base checks pass, only inserts and changes go on. The total is recomputed here so
  // the record holds the current sum even if no cost field was touched. A failed link write turns
  // Continue into Cycle, which keeps the form open.
  rt::Flow CheckCompletion() override {
    const rt::Flow f = TableForm::CheckCompletion();
    if (f != rt::Flow::Continue ||
        (request() != rt::Request::Insert && request() != rt::Request::Change))
      return f;
    updateTotal();
    RefreshItems();
    return UpdateHostLinks() ? f : rt::Flow::Cycle;
  }

 private:
  // Adds the setup fee into the total as well. For example, 25.00 monthly + 50.00 setup + 5.00
  // ecom gives 80.00.
  static void updateTotal() { HOS.TOTALMONTHLYCOST = HOS.FEESETUP + HOS.FEEMONTHLY + HOS.ECOMCOST; }
};

}  // namespace

// Returns false at once if Intlink cannot be opened, and in that case nothing is closed. Gives a
// host without a RECID one in the HOS buffer. Writes a web link of type 2 under the RECID, and an
// email link of type 1 under "A" followed by the RECID.
bool UpdateHostLinks() {
  if (IntlinkManager->OpenFile() != rt::Status::Ok) return false;
  if (HOS.RECID.blank())
    HOS.RECID = "HS" + std::to_string(rt::TODAY()) + std::to_string(rt::CLOCK());
  const std::string web(HOS.RECID.clip());
  bool ok = putLink(web, 2, HOS.URL.clip());
  // The email link is written only if the web link succeeded. A blank support email writes no
  // email link and leaves any existing one untouched.
  if (ok && !HOS.SUPPORTEMAIL.blank()) ok = putLink("A" + web, 1, HOS.SUPPORTEMAIL.clip());
  // Once the open has succeeded, the file is closed on every path, whatever `ok` is.
  IntlinkManager->CloseFile();
  return ok;
}

// Runs the list directly from the table, with no subclass.
void BrowseHosts() {
  rt::RunBrowse(browseTable());
}

// Runs the update form with its cost and link handling.
void UpdateHosts() {
  HostForm w;
  w.Run();
}
