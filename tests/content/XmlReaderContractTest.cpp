// What every XML reader behind IXmlReader must do, written once: the same
// table runs natively over Qt's reader and, cross-built, under Wine over
// XmlLite, with one expected result per document.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "content/IXmlReader.h"
#include "content/uXmlDocument.h"

namespace {

// The role of an element in a walk comes from its local name's first letter:
// t... is read as a text, s... is skipped, anything else is walked into.
char RoleOf(const std::string& AName) {
  // For "p:t" the colon is at 1 and the role comes from position 2, the 't'. A name without a
  // colon is judged by its first character. The prefix therefore never decides the role, though it
  // stays in the trace.
  const std::size_t colon = AName.rfind(':');
  return AName[colon == std::string::npos ? 0 : colon + 1];
}

// A walk over the reader in the co-branding reader's manner, written down as
// name(children) for containers, name=text; for texts, name~; for skipped
// elements and name! for a text that held an element; "#" for an error.
void Walk(IXmlReader& AReader, std::string& ATrace) {
  // The loop ends both when the enclosing element is finished and when the reader has failed. The
  // two look alike here, so callers ask HasError afterwards.
  while (AReader.ReadNextStartElement()) {
    const std::string name = AReader.Name();
    switch (RoleOf(name)) {
      case 't': {
        std::string text;
        // ReadElementText fails when the text holds an element. The walk stops at once, without a
        // closing bracket, and leaves the error for Read to mark.
        if (!AReader.ReadElementText(text)) {
          ATrace += name + "!";
          return;
        }
        ATrace += name + "=" + text + ";";
        break;
      }
      case 's':
        AReader.SkipCurrentElement();
        ATrace += name + "~;";
        break;
      default:
        ATrace += name + "(";
        Walk(AReader, ATrace);
        // Returning before the bracket is added keeps each container that was open at the error
        // open in the trace. A broken document thus cannot give the same trace as a complete one.
        if (AReader.HasError()) return;
        ATrace += ")";
    }
  }
}

// "undecodable", "not well-formed", or the walk of the document's bytes.
std::string Read(const std::string& ABytes) {
  // The steps build on each other. The bytes are first turned into a normalised document, then
  // that document is judged as a whole, and only then is it walked. The two early results tell
  // which step refused it.
  std::string document;
  if (!NormaliseXmlDocument(ABytes, document)) return "undecodable";
  IXmlReaderFactory& factory = NativeXmlReaderFactory();
  if (!factory.IsWellFormed(document)) return "not well-formed";
  // The document element only, as the co-branding reader reads it: what lies
  // behind it was judged by IsWellFormed.
  std::string trace;
  // The reader is made from the normalised document, not from the raw bytes. The document is
  // declared before the reader and so outlives it.
  const auto reader = factory.CreateReader(document);
  // The document element is treated as a container whatever its first letter is; roles count only
  // from its children on.
  if (reader->ReadNextStartElement()) {
    trace += reader->Name() + "(";
    Walk(*reader, trace);
    if (!reader->HasError()) trace += ")";
  }
  // For a text that holds an element, Walk has left "a(t!" behind. The bracket above is left out
  // because of the error, and the mark completes the trace to "a(t!#".
  if (reader->HasError()) trace += "#";
  return trace;
}

// Writes each 16-bit unit as two bytes in the order asked for, whatever the byte order of the
// host. The unit 0x00E9 becomes E9 00 in little-endian and 00 E9 in big-endian. The mark 0xFEFF is
// put through the same step, so it comes out as FF FE or FE FF to match.
std::string Utf16(const std::u16string& AText, bool ABigEndian, bool AMark) {
  std::string bytes;
  const auto put = [&](char16_t AUnit) {
    const char high = static_cast<char>(AUnit >> 8), low = static_cast<char>(AUnit & 0xFF);
    bytes += ABigEndian ? high : low;
    bytes += ABigEndian ? low : high;
  };
  if (AMark) put(0xFEFF);
  for (const char16_t unit : AText) put(unit);
  return bytes;
}

// One document and the one result expected from all readers. WineDiffers stays null for rows that
// hold everywhere; a text there takes the row out under Wine only, and is printed as the reason.
struct TCase {
  const char* What;
  std::string Bytes;
  std::string Expected;
  // Why Wine's XmlLite, which Windows' own does not share, reads it otherwise.
  const char* WineDiffers = nullptr;
};

// Wine's ntdll exports wine_get_version and Windows' own does not. The module is loaded in every
// Windows process, so its handle is only looked up and needs no release.
bool UnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
  return false;
#endif
}

// One table serves every platform, so a change in a reader shows up as a row that differs from the
// others' result. A new row needs a result that all readers share, or a reason in its last field.
TEST(XmlReaderContract, DocumentsReadAlikeOnEveryReader) {
  // Expected texts are UTF-8 whatever encoding the document came in. The rows with this result
  // spell the same letter as C3 A9, as the single byte E9 or as a 16-bit unit, and must all end up
  // here.
  const std::string cafe = "a(t=Caf\xc3\xa9;)";
  // Several rows hang on exact bytes. Byte 80 is the control C2 80 in Latin-1 but the euro sign E2
  // 82 AC in Windows-1252. C0 BC would decode to 3C, a plain less-than sign, in two bytes where
  // one is enough, and ED A0 80 to the surrogate D800. The UTF-32 row starts with FF FE, which is
  // also the little-endian UTF-16 mark, and gives its length of 8 because its zero bytes would
  // otherwise end the literal early.
  const TCase cases[] = {
      // structure
      {"texts, empty and self-closed", "<a><t1>x</t1><t2/><t3></t3></a>", "a(t1=x;t2=;t3=;)"},
      {"nested containers", "<a><b><t>1</t></b><c/><t>2</t></a>", "a(b(t=1;)c()t=2;)"},
      {"skipped elements with any content", "<a><s1><x><y/></x>z</s1><s2/><t>1</t></a>", "a(s1~;s2~;t=1;)"},
      {"attributes ignored", "<a k='v'><t q=\"1\">x</t></a>", "a(t=x;)"},
      {"prefixed names keep their prefix", "<p:a xmlns:p='urn:x'><p:t>x</p:t></p:a>", "p:a(p:t=x;)"},
      {"comment and instruction before the element", "<!-- c --><?pi x?>\n<a><t>1</t></a>", "a(t=1;)"},
      {"blanks before and after the element", " \r\n\t<a><t>1</t></a>\r\n ", "a(t=1;)"},
      // text
      {"entities, references and CDATA", "<a><t><![CDATA[<b>]]>&amp;&lt;&#233;&#x4e2d;</t></a>",
       "a(t=<b>&<\xc3\xa9\xe4\xb8\xad;)"},
      {"comments and instructions inside a text", "<a><t>x<!--c-->y<?pi z?>w</t></a>", "a(t=xyw;)"},
      {"blanks kept", "<a><t> \n x \t</t></a>", "a(t= \n x \t;)"},
      {"line ends become line feeds", "<a><t>1\r\n2\r3</t></a>", "a(t=1\n2\n3;)"},
      {"text holding an element", "<a><t>x<b/>y</t><t2>z</t2></a>", "a(t!#"},
      // encodings
      {"UTF-8 without declaration", "<a><t>Caf\xc3\xa9</t></a>", cafe},
      {"UTF-8 with mark", "\xef\xbb\xbf<a><t>Caf\xc3\xa9</t></a>", cafe},
      {"UTF-8 declared, single quotes", "<?xml version='1.0' encoding='utf-8' standalone='yes'?><a><t>Caf\xc3\xa9</t></a>",
       cafe},
      {"UTF-16LE with mark", Utf16(u"<a><t>Caf\u00e9</t></a>", false, true), cafe},
      {"UTF-16BE with mark", Utf16(u"<a><t>Caf\u00e9</t></a>", true, true), cafe},
      {"UTF-16LE with mark and declaration", Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a><t>Caf\u00e9</t></a>",
                                                   false, true),
       cafe},
      {"UTF-16BE declared without mark", Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a><t>Caf\u00e9</t></a>",
                                                true, false),
       cafe},
      {"UTF-16 beyond the first plane", Utf16(u"<a><t>\U0001F600</t></a>", false, true), "a(t=\xf0\x9f\x98\x80;)"},
      {"ISO-8859-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><t>Caf\xe9</t></a>", cafe},
      {"Latin-1's 0x80 is a control", "<?xml version=\"1.0\" encoding=\"latin1\"?><a><t>\x80</t></a>",
       "a(t=\xc2\x80;)"},
      {"Windows-1252 declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a><t>\x80 Caf\xe9</t></a>",
       "a(t=\xe2\x82\xac Caf\xc3\xa9;)"},
      {"US-ASCII declared", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a><t>Cafe</t></a>", "a(t=Cafe;)"},
      {"blanks after the declaration", "<?xml version=\"1.0\"?>\r\n\r\n  <a><t>1</t></a>", "a(t=1;)"},
      // what cannot be decoded
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-unheard-of\"?><a/>", "undecodable"},
      {"Shift-JIS", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>", "undecodable"},
      {"UTF-8 that is not", "<a><t>Caf\xe9</t></a>", "undecodable"},
      {"UTF-8 overlong", "<a><t>\xc0\xbc</t></a>", "undecodable"},
      {"UTF-8 surrogate", "<a><t>\xed\xa0\x80</t></a>", "undecodable"},
      {"Windows-1252's undefined byte", "<?xml version=\"1.0\" encoding=\"cp1252\"?><a><t>\x81</t></a>", "undecodable"},
      {"US-ASCII with a high byte", "<?xml version=\"1.0\" encoding=\"ascii\"?><a><t>\xe9</t></a>", "undecodable"},
      {"UTF-16 unpaired surrogate", Utf16(u"<a><t>\xd800x</t></a>", false, true), "undecodable"},
      {"UTF-16 odd length", Utf16(u"<a/>", false, true) + "x", "undecodable"},
      {"UTF-8 mark, Latin-1 declared", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "undecodable"},
      {"UTF-16 mark, UTF-8 declared", Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", false, true),
       "undecodable"},
      {"UTF-16 declared in single bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", "undecodable"},
      {"UTF-32", std::string("\xff\xfe\0\0<\0\0\0", 8), "undecodable"},
      {"declaration behind blanks", " <?xml version=\"1.0\"?><a/>", "undecodable"},
      {"declaration without version", "<?xml encoding=\"UTF-8\"?><a/>", "undecodable"},
      {"declaration out of order", "<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>", "undecodable"},
      {"declaration not closed", "<?xml version=\"1.0\" <a/>", "undecodable"},
      // what is not well-formed
      {"empty", "", "not well-formed"},
      {"blanks only", " \r\n", "not well-formed"},
      {"no markup", "just text", "not well-formed"},
      {"mismatched end", "<a><t>x</u></a>", "not well-formed"},
      {"not closed", "<a><t>x</t>", "not well-formed", "Wine ends the open elements at the end of the input"},
      {"two document elements", "<a/><a/>", "not well-formed"},
      {"undefined entity", "<a><t>&nope;</t></a>", "not well-formed", "Wine keeps an unknown entity as text"},
      {"control character", "<a><t>\x01</t></a>", "not well-formed", "Wine takes any character"},
      {"text beside the element", "x<a/>", "not well-formed"},
      {"document type declaration", "<!DOCTYPE a [<!ENTITY e \"x\">]><a><t>&e;</t></a>", "not well-formed"},
      {"duplicate attribute", "<a k='1' k='2'/>", "not well-formed", "Wine does not compare attribute names"},
  };
  for (const TCase& c : cases) {
    // Both conditions are needed: on Windows itself the row still runs, since only Wine's reader
    // is known to differ.
    if (c.WineDiffers && UnderWine()) {
      // The skipped row is printed so that it does not vanish from the output. Going on with the
      // loop keeps the remaining rows, where GTEST_SKIP would leave the whole test.
      std::printf("not under Wine: %s (%s)\n", c.What, c.WineDiffers);
      continue;
    }
    // An EXPECT lets the other rows run after a mismatch, and the row's title tells which document
    // it was.
    EXPECT_EQ(Read(c.Bytes), c.Expected) << c.What;
  }
}

}  // namespace
