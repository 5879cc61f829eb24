// A module file made around a version block, for the fuzz target of the version functions: the
// smallest 64-bit ELF file whose ".brovista.rsrc" section holds a resource block with the block as
// its only resource (RT_VERSION, id 1), laid out as scripts/rescomp.py lays out a module's block.
#pragma once
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <string>
#include <vector>

namespace fuzz
{

inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// "BVRS", format 1, one type of one resource, the data 16-byte aligned.
inline std::vector<uint8_t> ResourceBlockOf(const uint8_t* data, size_t size)
{
    constexpr uint32_t kTypeTable = 20, kResourceTable = 36, kData = 64;
    std::vector<uint8_t> block{'B', 'V', 'R', 'S'};
    Put32(block, 1);
    Put32(block, 1);
    Put32(block, kTypeTable);
    Put32(block, uint32_t((kData + size + 15) & ~size_t(15)));
    Put32(block, 0); // the type by id: RT_VERSION
    Put32(block, 16);
    Put32(block, 1);
    Put32(block, kResourceTable);
    Put32(block, 0); // the resource by id: 1
    Put32(block, 1);
    Put32(block, kData);
    Put32(block, uint32_t(size));
    block.resize(kData, 0);
    block.insert(block.end(), data, data + size);
    block.resize((block.size() + 15) & ~size_t(15), 0);
    return block;
}

// The ELF file: header, the section names, the resource section, then the section headers.
inline std::vector<uint8_t> ModuleFileOf(const std::vector<uint8_t>& block)
{
    static const char kNames[] = "\0.shstrtab\0.brovista.rsrc";
    const size_t namesAt = sizeof(Elf64_Ehdr), blockAt = (namesAt + sizeof kNames + 15) & ~size_t(15);
    const size_t headersAt = (blockAt + block.size() + 7) & ~size_t(7);
    std::vector<uint8_t> file(headersAt + 3 * sizeof(Elf64_Shdr), 0);

    Elf64_Ehdr eh{};
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS64;
    eh.e_ident[EI_DATA] = ELFDATA2LSB;
    eh.e_ident[EI_VERSION] = EV_CURRENT;
    eh.e_type = ET_DYN;
    eh.e_machine = EM_X86_64;
    eh.e_version = EV_CURRENT;
    eh.e_ehsize = sizeof eh;
    eh.e_shoff = headersAt;
    eh.e_shentsize = sizeof(Elf64_Shdr);
    eh.e_shnum = 3;
    eh.e_shstrndx = 1;
    std::memcpy(file.data(), &eh, sizeof eh);
    std::memcpy(file.data() + namesAt, kNames, sizeof kNames);
    std::memcpy(file.data() + blockAt, block.data(), block.size());

    Elf64_Shdr sh[3]{};
    sh[1].sh_name = 1;
    sh[1].sh_type = SHT_STRTAB;
    sh[1].sh_offset = namesAt;
    sh[1].sh_size = sizeof kNames;
    sh[2].sh_name = 11;
    sh[2].sh_type = SHT_PROGBITS;
    sh[2].sh_flags = SHF_ALLOC;
    sh[2].sh_offset = blockAt;
    sh[2].sh_size = block.size();
    sh[2].sh_addralign = 16;
    std::memcpy(file.data() + headersAt, sh, sizeof sh);
    return file;
}

} // namespace fuzz
