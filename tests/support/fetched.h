#pragma once

#include <QTest>
#include <type_traits>

// The current row's value of a data column, usable inside an expression.
#define FETCHED(Type, name)                                                                        \
    (*static_cast<std::remove_cv_t<Type>*>(                                                        \
        QTest::qData(#name, ::qMetaTypeId<std::remove_cv_t<Type>>())))
