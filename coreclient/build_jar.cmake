# Builds OUTPUT from the sources under SOURCE. The jar's MD5 is the component's version, so the same sources and
# tools must give the same bytes: entries are sorted and carry one fixed date.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/META-INF DESTINATION ${WORK})
file(COPY_FILE ${LICENSE} ${WORK}/META-INF/LICENSE-Apache-2.0)

# Only the classes that are used: the archive may have to be typed into a terminal.
file(ARCHIVE_EXTRACT INPUT ${GSON} DESTINATION ${WORK} PATTERNS
     com/google/gson/stream/JsonReader* com/google/gson/stream/JsonToken.class
     com/google/gson/stream/MalformedJsonException.class com/google/gson/internal/JsonReaderInternalAccess.class)
file(ARCHIVE_EXTRACT INPUT ${LZ4} DESTINATION ${WORK} PATTERNS
     net/jpountz/lz4/LZ4*JavaSafe* net/jpountz/lz4/LZ4Safe* net/jpountz/lz4/LZ4Utils* net/jpountz/lz4/LZ4ByteBufferUtils*
     net/jpountz/lz4/LZ4Factory.class net/jpountz/lz4/LZ4Compressor.class net/jpountz/lz4/LZ4Constants.class
     net/jpountz/lz4/LZ4Decompressor.class net/jpountz/lz4/LZ4FastDecompressor.class
     net/jpountz/lz4/LZ4UnknownSizeDecompressor.class net/jpountz/lz4/LZ4Exception.class
     net/jpountz/util/SafeUtils.class net/jpountz/util/ByteBufferUtils.class net/jpountz/util/Utils.class)

file(GLOB_RECURSE sources ${SOURCE}/src/*.java)
execute_process(COMMAND ${JAVAC} --release 8 -encoding UTF-8 -g:source,lines -Xlint:all,-options -Werror
                        -cp ${WORK} -d ${WORK} ${sources}
                COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE entries RELATIVE ${WORK} ${WORK}/*)
execute_process(COMMAND ${JAR} --create --file ${OUTPUT} --no-manifest --date 2020-01-01T00:00:00Z ${entries}
                WORKING_DIRECTORY ${WORK} COMMAND_ERROR_IS_FATAL ANY)
