// The reader of text form resources (object Name: TClass ... end).
//
// Resources are RT_RCDATA entries of the executable named after the class in upper case
// ("TSAVERFORM"). The reader constructs nested components with the right owner, names them
// before their properties, sets properties in file order through their setters, binds events
// by method name in the root's method table, resolves component references once the root is
// read (local "tsOptions", nested "X.Controller1", another module "MainForm.Number"), then
// calls Loaded in reading order. A malformed resource raises one EReadError naming the
// resource, the line and the property (or object); what the reader created is freed again.
#pragma once

#include "classes.h"

// Global root components (data modules and forms) by name, for references into other modules.
// forms.cpp registers the Screen's search; several procedures may be registered.
using TFindGlobalComponent = TComponent* (*)(const String& Name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc);
TComponent* FindGlobalComponent(const String& Name);  // null when no procedure knows it

// "A.B.C": A in Root (or Root itself, or a global component), then B in A, then C in B.
TComponent* FindNestedComponent(TComponent* Root, const String& NamePath);

// The text of RT_RCDATA resource ResName of the executable; false when there is none.
bool FindResourceText(const String& ResName, String& Text);

// Reads one text form into the constructed Root (ResName names it in error messages).
void ReadComponentText(TComponent* Root, const String& Text, const String& ResName);
// Reads the resource named ResName; EResNotFound "Resource %s not found" when absent.
void ReadComponentResource(TComponent* Root, const String& ResName);
// Reads the resources of Instance's class chain, from the class below RootAncestor down to
// Instance's own class, skipping classes without one; one fix-up and Loaded pass for all.
// False when no class in the chain has a resource.
bool InitInheritedComponent(TComponent* Instance, const TMetaClass* RootAncestor);
