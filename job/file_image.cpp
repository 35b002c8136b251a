#include "job/file_image.h"

#include "hexfile/file_source.h"
#include "hexfile/hex_reader.h"
#include "hexfile/hex_writer.h"
#include "hexfile/text_source.h"
#include "job/input_file.h"
#include "job/output_file.h"

namespace vestra {

ChipImage ReadFileImage(const std::string& name, InputFormat format, const ChipDescription& chip,
                        bool wholeFile) {
  const InputFile file(name);
  FileSource bytes(file.Stream());
  TextSource text(bytes);
  ChipImage image;
  if (wholeFile) {
    ReadWholeChip(text, image, SpaceOf(chip), format);
  } else {
    ReadHexFile(text, image.program, static_cast<int>(chip.programWords), format, chip.name);
  }
  return image;
}

void SaveImage(const ChipImage& image, const std::string& name, InputFormat format,
               const ChipDescription& chip, ImageOrigin origin) {
  // As READ leaves it out: what a protected chip answers for its program
  // memory (zeros) is not its code.
  ChipImage written = image;
  if (origin == ImageOrigin::Chip && image.config && IsCodeProtected(*image.config, chip.config)) {
    written.program.fill(kBlankWord);
  }
  OutputFile output(name);
  output.Write(HexFileText(written, ChipSpace{chip.programWords, chip.eepromBytes}, format));
  output.Commit();
}

}  // namespace vestra
