// The version the contract's child program carries in its version block: a
// different number in every field, none of them the product's, so a reader
// that swaps the halves or reads the wrong file shows it. Read by the child's
// source, its Windows resource script and the contract alike.
#pragma once

#define TW_CHILD_VERSION_MAJOR 3
#define TW_CHILD_VERSION_MINOR 14
#define TW_CHILD_VERSION_RELEASE 159
#define TW_CHILD_VERSION_BUILD 40265
#define TW_CHILD_VERSION_TEXT "3.14.159.40265"
