// Built when the application's animation form is not part of the tree: the floor runs alone.
#include "saver_ticker.h"

bench::TTicker* bench::CreateSaverTicker(int, int, int) { return nullptr; }
