/*
 * Defines the four hook variables; each starts null and stays so until a routine is assigned to
 * it.
 */
#include "library/QorControlHooks.h"

namespace qor {

TControlForFieldHook DBTextForFieldHook = nullptr;
TControlForFieldHook ComboForLookupFieldHook = nullptr;
TControlForFieldHook ComboForFieldHook = nullptr;
TFieldPrepareHook FieldPrepareHook = nullptr;

}  // namespace qor
