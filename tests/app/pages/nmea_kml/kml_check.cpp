/*
 * Flattens a KML file into a plain KmlSeen record, so that callers need no libkml types. ReadKml
 * loads and parses the text, then Walk goes depth first from the top feature and appends documents
 * and placemarks in file order. Both functions of the header exist with or without GW_HAVE_LIBKML;
 * without it ReadKml reports an error and leaves `parsed` false.
 */
#include "tests/app/pages/nmea_kml/kml_check.h"

#include "tests/support/shared_data.h"

#if defined(GW_HAVE_LIBKML)
#include <kml/dom.h>
#endif

namespace kmlcheck {

#if defined(GW_HAVE_LIBKML)

bool Available() { return true; }

namespace {

// `document` is the name of the nearest enclosing Document: a Folder passes it on unchanged, so a
// placemark in Folder F inside Document A is recorded under A.
void Walk(const kmldom::FeaturePtr& feature, const std::string& document, KmlSeen& seen) {
    if (const kmldom::PlacemarkPtr p = kmldom::AsPlacemark(feature)) {
        PlacemarkSeen pm;
        pm.document = document;
        pm.name = p->get_name();
        pm.description = p->get_description();
        if (p->has_styleselector()) {
            // Only a Style written inside the placemark is read; a style shared through a styleUrl
            // is not followed, and the icon and line fields keep their defaults.
            if (const kmldom::StylePtr style = kmldom::AsStyle(p->get_styleselector())) {
                if (style->has_iconstyle() && style->get_iconstyle()->has_icon())
                    pm.iconHref = style->get_iconstyle()->get_icon()->get_href();
                if (style->has_linestyle()) {
                    const kmldom::LineStylePtr line = style->get_linestyle();
                    pm.lineColor = line->get_color().to_string_abgr();
                    pm.lineWidth = line->get_width();
                }
            }
        }
        kmldom::CoordinatesPtr coordinates;
        if (const kmldom::PointPtr point = kmldom::AsPoint(p->get_geometry())) {
            pm.isPoint = true;
            coordinates = point->get_coordinates();
        } else if (const kmldom::LineStringPtr line = kmldom::AsLineString(p->get_geometry())) {
            pm.isLine = true;
            coordinates = line->get_coordinates();
        }
        // Three numbers go in for each point, so point i starts at index 3 * i; two points give
        // six numbers. Geometry other than a Point or LineString leaves the list empty.
        if (coordinates) {
            for (std::size_t i = 0; i < coordinates->get_coordinates_array_size(); ++i) {
                const kmlbase::Vec3 v = coordinates->get_coordinates_array_at(i);
                pm.coordinates.push_back(v.get_longitude());
                pm.coordinates.push_back(v.get_latitude());
                pm.coordinates.push_back(v.get_altitude());
            }
        }
        seen.placemarks.push_back(pm);
        return;
    }
    if (const kmldom::ContainerPtr container = kmldom::AsContainer(feature)) {
        std::string inner = document;
        if (kmldom::AsDocument(feature)) {
            inner = container->get_name();
            seen.documents.push_back(inner);
        }
        for (std::size_t i = 0; i < container->get_feature_array_size(); ++i)
            Walk(container->get_feature_array_at(i), inner, seen);
    }
}

}  // namespace

KmlSeen ReadKml(const std::string& path) {
    KmlSeen seen;
    std::string text;
    try {
        text = testsupport::readWholeFile(path);
    } catch (const std::exception& e) {
        seen.error = e.what();
        return seen;
    }
    std::string errors;
    const kmldom::ElementPtr root = kmldom::Parse(text, &errors);
    const kmldom::KmlPtr kml = kmldom::AsKml(root);
    // Null when parsing failed and also when the root is some other element; the latter may come
    // without error text, hence the fallback words.
    if (!kml) {
        seen.error = errors.empty() ? "no kml root element" : errors;
        return seen;
    }
    seen.parsed = true;
    // Walk does not record folder names, so a folder below the top one leaves no trace here.
    if (const kmldom::FolderPtr folder = kmldom::AsFolder(kml->get_feature())) seen.folderName = folder->get_name();
    if (kml->has_feature()) Walk(kml->get_feature(), "", seen);
    return seen;
}

#else

bool Available() { return false; }

KmlSeen ReadKml(const std::string&) {
    KmlSeen seen;
    seen.error = "libkml is not installed";
    return seen;
}

#endif

}  // namespace kmlcheck
