# The fonts of the font tests and benchmarks, from Debian's packages (tools/setup.sh installs
# them), found through the packages' file lists:
#   FYRNE_DEJAVU_SANS_FONT   DejaVu Sans (fonts-dejavu-core)
#   FYRNE_INTER_FONT         the Inter variable font, upright (fonts-inter-variable)
include(FyrnePackageFiles)

fyrne_package_file(FYRNE_DEJAVU_SANS_FONT fonts-dejavu-core "DejaVuSans\\.ttf")
fyrne_package_file(FYRNE_INTER_FONT fonts-inter-variable "Inter-roman\\.var\\.ttf")
