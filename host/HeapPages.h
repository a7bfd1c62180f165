#pragma once

namespace Qor::Host {

// How the process heap is laid out for a check run.
//
// A unit's IR is many small objects made while the unit is lowered and kept
// until it is done; a big function makes tens of megabytes of them. On the
// default heap each fresh 4 KiB page costs a fault, and on virtual machines
// each fault and each TLB miss are dear. So the heap is kept rather than handed
// back between units and, in a serial run, grown ahead and asked for huge pages.
//
// Only on Linux with glibc; elsewhere both calls do nothing. Peak memory grows
// by at most a few huge pages; nothing is reserved beyond address space.

// True when the heap may be tuned: not when `tunables` (the GLIBC_TUNABLES
// environment text, or null) already sets any of the allocator's own tunables,
// as the user's choice then stands.
bool MayTuneHeap(const char* tunables);

// Tunes the heap for a run that checks at most `jobs` units at once. Call once,
// before the run starts threads. Freed memory stays in the heap for the next
// unit. With one job every thread shares the first heap, which is grown ahead
// by a reserve of address space and asked for huge pages; with more, each
// thread keeps a heap of its own rather than wait for a shared one, and the
// heaps are left as the allocator makes them.
void PrepareHeap(unsigned jobs);

// Asks for huge pages on the heap memory gained since the last call, after a
// PrepareHeap for one job (otherwise it does nothing). Cheap when the heap has
// not grown. For the thread running the unit; thread-safe.
void AdviseHeapGrowth();

}  // namespace Qor::Host
