/*
 * Asks libwpd whether it can read a document, counts the words of its text and, when wanted, hands
 * back that text or an OpenDocument file made from it. ReadWithLibwpd parses once into plain text
 * for the verdict. For kOdt it parses the bytes a second time into OdtGenerator, which writes each
 * stream through its own XmlStream, and OdtArchive then packs those streams with ZipStore.
 */
#include "scan/reader/wp5_reader.h"

#include <libodfgen/libodfgen.hxx>
#include <libwpd/libwpd.h>
#include <librevenge-generators/librevenge-generators.h>
#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>

#include <map>
#include <string>

#include "scan/reader/word_count.h"
#include "scan/reader/zip_store.h"

namespace tova::scan {

namespace {

// The XML of one stream of the OpenDocument file, as the generator calls it.
class XmlStream : public OdfDocumentHandler {
 public:
  void startDocument() override { xml_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"; }
  void endDocument() override {}
  // The tag is left without its '>' so that the next call decides its form: endElement makes it
  // "<a/>", while a child element or text first completes it through Close.
  void startElement(const char* name, const librevenge::RVNGPropertyList& attributes) override {
    Close();
    xml_ += '<';
    xml_ += name;
    librevenge::RVNGPropertyList::Iter at(attributes);
    for (at.rewind(); at.next();) {
      // Child lists are no attributes.
      if (at.child() != nullptr) continue;
      librevenge::RVNGString value;
      // Escaped, since a quote or an ampersand in the value would break the attribute.
      value.appendEscapedXML(at()->getStr());
      xml_ += ' ';
      xml_ += at.key();
      xml_ += "=\"";
      xml_ += value.cstr();
      xml_ += '"';
    }
    open_ = true;
  }
  void endElement(const char* name) override {
    if (open_) {
      xml_ += "/>";
      open_ = false;
      return;
    }
    xml_ += "</";
    xml_ += name;
    xml_ += '>';
  }
  void characters(const librevenge::RVNGString& text) override {
    // Returns before Close, so that empty text does not cost an element its short form.
    if (text.len() == 0) return;
    Close();
    librevenge::RVNGString escaped;
    escaped.appendEscapedXML(text);
    xml_ += escaped.cstr();
  }
  const std::string& xml() const { return xml_; }

 private:
  void Close() {
    if (!open_) return;
    xml_ += '>';
    open_ = false;
  }
  std::string xml_;
  bool open_ = false;  // a start tag not closed yet: it may end empty
};

// The streams of an .odt, the manifest last, as a stored ZIP with its
// mimetype first.
std::string OdtArchive(std::map<OdfStreamType, XmlStream>& streams) {
  ZipStore zip;
  zip.Add("mimetype", "application/vnd.oasis.opendocument.text");
  const std::pair<OdfStreamType, const char*> members[] = {{ODF_CONTENT_XML, "content.xml"},
                                                           {ODF_STYLES_XML, "styles.xml"},
                                                           {ODF_SETTINGS_XML, "settings.xml"},
                                                           {ODF_META_XML, "meta.xml"},
                                                           {ODF_MANIFEST_XML, "META-INF/manifest.xml"}};
  for (const auto& [type, name] : members) zip.Add(name, streams[type].xml());
  return zip.Finish();
}

}  // namespace

ReaderVerdict ReadWithLibwpd(const uint8_t* bytes, size_t size, ReaderWants wants, std::string* made) {
  ReaderVerdict verdict;
  verdict.status = ReaderStatus::kUnreadable;
  // The stream takes its length as unsigned, so a larger size would be cut short by the cast
  // below.
  if (size == 0 || size > 0xFFFFFFFFu) return verdict;
  librevenge::RVNGStringStream input(bytes, static_cast<unsigned>(size));
  // As the reader's own text tool does: a file it is not confident of is
  // not one it reads, and a protected one cannot be read without its
  // password.
  const libwpd::WPDConfidence confidence = libwpd::WPDocument::isFileFormatSupported(&input);
  if (confidence == libwpd::WPD_CONFIDENCE_SUPPORTED_ENCRYPTION ||
      confidence == libwpd::WPD_CONFIDENCE_UNSUPPORTED_ENCRYPTION) {
    verdict.status = ReaderStatus::kLocked;
    return verdict;
  }
  if (confidence != libwpd::WPD_CONFIDENCE_EXCELLENT) return verdict;
  librevenge::RVNGString text;
  librevenge::RVNGTextTextGenerator generator(text, false);
  if (libwpd::WPDocument::parse(&input, &generator, nullptr) != libwpd::WPD_OK) return verdict;
  verdict.status = ReaderStatus::kRead;
  verdict.words = CountWords(std::string_view(text.cstr(), text.size()));
  // The words are counted whatever wants is; a null made asks for the verdict alone.
  if (made == nullptr) return verdict;
  made->clear();
  if (wants == ReaderWants::kText) {
    made->assign(text.cstr(), text.size());
  } else if (wants == ReaderWants::kOdt) {
    std::map<OdfStreamType, XmlStream> streams;
    OdtGenerator odt;
    // The generator is given pointers into the map while the map still grows. That works because
    // std::map leaves its elements in place on insertion; a vector could move them.
    for (OdfStreamType type : {ODF_CONTENT_XML, ODF_STYLES_XML, ODF_SETTINGS_XML, ODF_META_XML, ODF_MANIFEST_XML}) {
      odt.addDocumentHandler(&streams[type], type);
    }
    // A fresh stream, because the first parse has moved the read position of the other.
    librevenge::RVNGStringStream again(bytes, static_cast<unsigned>(size));
    // The verdict is replaced whole, so the words counted by the first parse are dropped too, and
    // made stays empty from the clear above.
    if (libwpd::WPDocument::parse(&again, &odt, nullptr) != libwpd::WPD_OK) return {ReaderStatus::kUnreadable, 0};
    *made = OdtArchive(streams);
  }
  return verdict;
}

}  // namespace tova::scan
