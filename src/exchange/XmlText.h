#pragma once
// The text of an exchange document as XML means it. pugixml parses it, keeping comments, processing
// instructions, the document type declaration and the text outside the root in the tree, and LoadXmlText
// completes what pugixml leaves undone:
//
// - every element's value is its whole text: the text around comments and processing instructions and
//   the content of CDATA sections join into one value (an element with element children keeps its
//   children and its texts as they are, references resolved: it holds no value);
// - character references and the predefined entities are resolved, and the general entities that the
//   document type declaration defines in its internal subset are expanded (nested ones too) within a
//   fixed budget; external and parameter entities are never read;
// - line ends become "\n";
// - comments, processing instructions and the declarations leave the tree, so that readers see elements
//   and their values only.
//
// A document that is not well-formed in a way pugixml lets through is refused: text or a second element
// outside the root, a reference that names no entity, a malformed reference, a reference to a character
// that XML does not allow, an entity that cannot be expanded.
//
// Files run to hundreds of megabytes and millions of elements, and a walk over the tree costs about half
// as much as parsing. So the tree is walked only for a text that holds "<!" or "<?" (comments, CDATA
// sections, processing instructions, a document type declaration: rare in exchange files, and never
// written by the writer): pugixml then leaves every text where and as it stands in the file, so that each
// fault has its offset, and the walk completes it, only looking at an element whose text holds neither
// "&" nor a carriage return (nearly every one). A text without them needs but a look at the nodes beside
// the root: its references, if any, are checked where they stand before parsing (only the predefined
// entities and characters can be named there), and pugixml resolves them and normalises line ends itself.

#include "exchange/FileEncoding.h"

#include <pugixml.hpp>

#include <QString>

#include <cstddef>
#include <optional>

// Where a document fails and why, in words.
struct XmlTextFault {
    size_t offset = 0;        // into the text
    bool blanksFirst = false; // the fault is at the first character after `offset` that is no blank
    QString reason;
};

// Parses the UTF-8 text into the document, which takes the block over (its spare byte is used), and
// completes it. `marks` are the text's (ExchangeTextAsUtf8). Returns the first fault, or nothing when the
// document is well-formed; the document is then ready for the readers.
std::optional<XmlTextFault> LoadXmlText(pugi::xml_document& document, TextBlock text, const TextMarks& marks);

// Entity expansion's limits for one document: the characters that expanding entities may go through in
// all (each expansion counts the entity's replacement text and one more), and how deep entities may nest.
constexpr size_t kXmlEntityBudget = 1'000'000;
constexpr int kXmlEntityDepth = 16;
