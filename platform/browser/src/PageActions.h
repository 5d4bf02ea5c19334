// The action lines with which a script works the page of a browser inside a running modal
// dialog, as a person would:
//
//   browser wait <text>             waits until the page shows the text (30 seconds at most)
//   browser click <text>            clicks the link or button showing that text (exactly, any
//                                   letter case; else the first that contains it)
//   browser click css:<selector>    clicks the element the CSS selector names
//   browser fill <selector> <text>  types the text into the field the CSS selector names
//   browser text                    prints the page's visible text
//   browser address                 prints the address of the page
//   browser screenshot <file>       writes what the page shows as a PNG file
//
// Each answer is printed as a line starting with "Browser: ".
#pragma once

namespace browser {

// Once the module makes its first object; the module stays loaded from then on (the page engine
// cannot be unloaded), so the actions stay valid.
void AddPageActions();

}  // namespace browser
