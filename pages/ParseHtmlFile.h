// The page form's reading of the local HTML file of the page in the WebPages buffer into its
// inventory (pagereading::ReadPageFile): asks first, shows its progress in the form that runs
// it and says how it ended. The window stores the WebPages record itself.
#pragma once

void ParseHtmlFile();
