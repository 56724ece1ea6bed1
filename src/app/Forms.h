// The forms of the main program: all are created once at start, in a fixed
// order with the main window first, and kept until the program ends.
#pragma once

#include <vector>

class QWidget;

// Creates the 51 forms. When a constructor throws, the forms created so far
// are destroyed again and the exception is passed on; so for a memory
// reserve found spent before a form or after the last (std::bad_alloc).
void CreateForms();

// Destroys every form that exists, the last created first; each global
// instance pointer becomes null.
void DestroyForms();

// The forms in creation order (null for a form that does not exist).
std::vector<QWidget*> AllForms();
