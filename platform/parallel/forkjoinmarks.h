#pragma once
// The thread sanitizer's view of a parallel loop. oneTBB hands pieces of work to its
// workers and waits for them inside its own library, which a sanitizer build does not
// instrument, so the sanitizer cannot see that a piece starts after the caller's writes
// and ends before the caller reads what it left: it would report every such pair as a
// race and hide the real ones among them. These marks state both edges; in every other
// build they are nothing. A piece marks its start before it reads anything the caller
// wrote (the loop's own captures too), so the marks live at fixed addresses.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace lv::forkjoin {

#if defined(__SANITIZE_THREAD__)
inline char forkEdge = 0;
inline char joinEdge = 0;
inline void forked() { __tsan_release(&forkEdge); }       // the caller, before the pieces go out
inline void pieceStarts() { __tsan_acquire(&forkEdge); }  // any thread, before a piece
inline void pieceEnds() { __tsan_release(&joinEdge); }    // any thread, after a piece
inline void joined() { __tsan_acquire(&joinEdge); }       // the caller, once every piece is done
#else
inline void forked() {}
inline void pieceStarts() {}
inline void pieceEnds() {}
inline void joined() {}
#endif

}  // namespace lv::forkjoin
