// Linked into every micro-benchmark: the heap is set up as the sentrel command
// sets it up for a serial run, so that the figures are those of the product
// (in particular for graphs of a million nodes, whose cost otherwise is mostly
// that of faulting in fresh 4 KiB pages).

#include "host/HeapPages.h"

namespace {

const bool kHeapPrepared = (Qor::Host::PrepareHeap(1), true);

}  // namespace
