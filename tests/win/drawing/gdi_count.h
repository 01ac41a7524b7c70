// The number of GDI objects this process holds right now. Windows answers
// GetGuiResources; Wine answers 0 there, so the live entries of the
// process's GDI handle table (which Wine keeps as Windows does) are counted.
#pragma once

namespace kestra::test {

int GdiObjectCount();

}  // namespace kestra::test
