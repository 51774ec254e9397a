#pragma once

// A test program that links LastDeletedBlock.cpp has its global operator new
// and delete replaced by malloc and free, and can see which block the last
// delete gave back: that is how a raw-slot test tells a destructor slot that
// frees from one that only destroys.
extern void* g_lastDeleted;
