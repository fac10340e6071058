#pragma once
// The data tree: named text values in a tree, reached by dotted paths.
//
// An XNode is a handle to one reference-counted node; copying a handle shares the
// node. Indexing by path creates what is missing on the way, so lookups never fail.
// The class and the process-wide tree DB are exported by the engine module
// Lumivex.dlf; the program links against them and keeps its language data in DB.
//
// name(), path() and dump() return their text in one buffer shared by the module,
// which the next of these calls overwrites: copy the text when it must live longer.

#define LV_DLF_API __attribute__((visibility("default")))

class IXNode;

class LV_DLF_API XNode {
 public:
  // A new root with empty name and value.
  XNode();
  // A handle to node (one more reference); a null pointer gives a new root.
  explicit XNode(IXNode* node);
  // Shares other's node. Taking a const reference lets the results of operator[]
  // be kept in handles directly (XNode menu = DB["LANGUAGE"];).
  XNode(const XNode& other);
  ~XNode();

  // Sets the node's value.
  XNode& operator=(const char* value);
  // Shares other's node and releases the old one.
  XNode& operator=(const XNode& other);

  // The node at a dotted path relative to this node, created when missing.
  // A child is found by the first child, in name order, whose name occurs anywhere
  // in the looked-up component, then by its exact name. "." steps up, ":" starts
  // at the topmost ancestor, a quoted component may hold dots.
  XNode operator[](const char* path);
  // The child at index in name order; an index out of range gives this node.
  XNode operator[](int index);

  // The value text; valid while the node lives and its value is unchanged.
  operator const char*();

  int count();
  // Releases all children and removes the node from its parent; handles keep it alive.
  void destroy();
  // 1 when the child lookup (substring first, then exact) finds a child; creates nothing.
  int has_child(const char* name);
  // 0 for a root and its children, else the number of ancestors minus one.
  int level();
  // One component of the node's path: -1 its own name, 0 and up from the root's
  // child down, -2 and below upwards from the parent; "" beyond the chain.
  const char* name(int index);
  // Components joined with ".": count 0 runs to the end (a negative from takes the
  // last -from components), count 1 is name(from), more takes count components.
  const char* path(int from, int count);

  // Reads a file in the text format into this node; false when it cannot be read.
  bool load(const char* file);
  // Writes dump() to the file, replacing it only when complete; false on failure.
  bool save(const char* file);
  // Adds the statements of a text in the text format to this node.
  void parse(const char* text);
  // The node's subtree in the text format ("\r\n" line ends).
  const char* dump();

 private:
  IXNode* node_;
};

// The process-wide tree: created when the engine module loads, released when it unloads.
extern LV_DLF_API XNode DB;
